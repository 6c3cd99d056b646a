#include "app/service_addresses.h"

#include "app/app_identity.h"

namespace {

bool isAcceptable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost"));
}

QUrl address(const UserDefaults& defaults, const QString& key, const QString& fallback) {
    const QUrl url(defaults.value(key).toString());
    return isAcceptable(url) ? url : QUrl(fallback);
}

// Ratings and reviews are given in the desktop's software centre, which opens
// a program's page from an appstream: address; a web page is taken too. The
// id goes in the path: AppStream ids are case-sensitive, and a URL's host is
// lower-cased.
QUrl storePageAddress(const UserDefaults& defaults) {
    const QUrl url(defaults.value(ServiceAddresses::kStorePageKey).toString());
    if (url.scheme() == QLatin1String("appstream") && !(url.host() + url.path()).isEmpty()) return url;
    return address(defaults, ServiceAddresses::kStorePageKey, QStringLiteral("appstream:") + QLatin1String(kAppStreamId));
}

}  // namespace

ServiceAddresses ServiceAddresses::from(const UserDefaults& defaults) {
    const QString ns = defaults.value(kFeedbackNamespaceKey).toString();
    return {
        address(defaults, kSupportPageKey, QStringLiteral("https://www.tonavex.app/support/")),
        address(defaults, kWebSiteKey, QStringLiteral("https://www.tonavex.app/")),
        storePageAddress(defaults),
        address(defaults, kFeedbackServiceKey, QStringLiteral("https://feedback.tonavex.app/")),
        ns.isEmpty() ? QStringLiteral("https://feedback.tonavex.app/") : ns,
    };
}

QUrl ServiceAddresses::productPage(const QString& appName) const {
    QString name = appName;
    return webSite.resolved(QUrl(name.remove(QLatin1Char(' '))));
}
