#pragma once

#include <QUrl>

#include "model/user_defaults.h"

// The web addresses the program opens or talks to. Each is a per-user setting
// with a default; a setting that is not https (or plain http to this machine,
// for a local test service) is ignored in favour of the default.
struct ServiceAddresses {
    static inline const QString kSupportPageKey = QStringLiteral("SupportPageURL");
    static inline const QString kWebSiteKey = QStringLiteral("MakerWebSiteURL");
    static inline const QString kStorePageKey = QStringLiteral("StorePageURL");
    static inline const QString kFeedbackServiceKey = QStringLiteral("FeedbackServiceURL");
    static inline const QString kFeedbackNamespaceKey = QStringLiteral("FeedbackServiceNamespace");

    QUrl supportPage;
    QUrl webSite;
    QUrl storePage;
    QUrl feedbackService;
    QString feedbackNamespace;

    static ServiceAddresses from(const UserDefaults& defaults);
    // The product's page for the feedback report: the web site and the program's name without blanks.
    QUrl productPage(const QString& appName) const;
};
