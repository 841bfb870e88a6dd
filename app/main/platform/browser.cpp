/*
 * Hands an address to the system's browser only when it is valid, names a host and uses http or
 * https.
 */
#include "main/platform/browser.h"

#include <QDesktopServices>

bool VXDesktopBrowser::open(const QUrl& address)
{
    const QString scheme = address.scheme();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(address);
}
