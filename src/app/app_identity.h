#pragma once

// The program's AppStream id: its software-centre page, its metainfo.
inline constexpr const char* kAppStreamId = "io.github.tonavex.Tonavex";
