#include "app/service_addresses.h"

namespace {

bool isAcceptable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost"));
}

QUrl address(const UserDefaults& defaults, const QString& key, const char* fallback) {
    const QUrl url(defaults.value(key).toString());
    return isAcceptable(url) ? url : QUrl(QString::fromLatin1(fallback));
}

}  // namespace

ServiceAddresses ServiceAddresses::from(const UserDefaults& defaults) {
    const QString ns = defaults.value(kFeedbackNamespaceKey).toString();
    return {
        address(defaults, kSupportPageKey, "https://www.tonavex.app/support/"),
        address(defaults, kWebSiteKey, "https://www.tonavex.app/"),
        address(defaults, kStorePageKey, "https://www.tonavex.app/rate/"),
        address(defaults, kFeedbackServiceKey, "https://feedback.tonavex.app/"),
        ns.isEmpty() ? QStringLiteral("https://feedback.tonavex.app/") : ns,
    };
}

QUrl ServiceAddresses::productPage(const QString& appName) const {
    QString name = appName;
    return webSite.resolved(QUrl(name.remove(QLatin1Char(' '))));
}
