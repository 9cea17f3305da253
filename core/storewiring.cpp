/*
 * Turns the API client's signals into store updates. The offline flag is written only when it
 * differs, and each receiving store is the connection's context, so destroying it ends the
 * connection.
 */
#include "core/storewiring.h"

#include "core/apiclient.h"
#include "core/authstore.h"
#include "core/schoolstore.h"

void connectApiClientToStores(ApiClient &api, SchoolStore &school, AuthStore &auth)
{
    QObject::connect(&api, &ApiClient::serverReached, &school, [&school] {
        if (school.isOfflineMode())
            school.setOfflineMode(false);
    });
    QObject::connect(&api, &ApiClient::networkFailed, &school, [&school] {
        if (!school.isOfflineMode())
            school.setOfflineMode(true);
    });
    QObject::connect(&api, &ApiClient::sessionRejected, &auth, [&auth] { auth.endRejectedSession(); });
}
