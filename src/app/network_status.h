#pragma once

#include <QNetworkInformation>

// The reachability the program records: 0 not reachable, 1 reachable through
// a local network (Wi-Fi, Ethernet), 2 through a mobile data connection. A
// system that cannot tell counts as reachable: an upload then tries and fails
// on its own rather than being refused for nothing.
int networkStatusFor(QNetworkInformation::Reachability reachability, QNetworkInformation::TransportMedium medium);
