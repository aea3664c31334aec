/*
 * Turns connection settings into a connection: the parameter values fill FirebirdConnectOptions,
 * the client library is loaded, the server is probed, and only then is the database attached. The
 * resulting attachment is handed to a FirebirdConnection through a shared pointer.
 */
#include "db/firebird/FirebirdBackend.h"

#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdAttachment.h"
#include "db/firebird/FirebirdConnection.h"
#include "db/firebird/FirebirdServerProbe.h"
#include "db/firebird/FirebirdTransactionOptions.h"

#include <algorithm>

std::unique_ptr<DriverConnection> FirebirdBackend::connect(const TConnectionSettings &settings)
{
    const ConnectionParams &params = settings.params;
    FirebirdConnectOptions options;
    options.database = params.value(QStringLiteral("Database"));
    options.userName = params.value(QStringLiteral("User_Name"));
    options.password = params.value(QStringLiteral("Password"));
    // A blank or missing ServerCharSet leaves the NONE default of the options in place.
    const QString charset = params.value(QStringLiteral("ServerCharSet")).trimmed();
    if (!charset.isEmpty())
        options.charset = charset;
    options.transactions = FirebirdTransactionOptions::fromParameters(
        params.value(QStringLiteral("Interbase TransIsolation")), params.value(QStringLiteral("WaitOnLocks")));

    // Raised to at least one second, so a setting of 0 or below is passed on as 1.
    options.connectTimeoutSeconds = std::max(1, settings.connectTimeoutSeconds);

    const FirebirdApi &api = FirebirdApi::load(settings.vendorLib);
    ProbeFirebirdServer(options.database, options.connectTimeoutSeconds);
    return std::make_unique<FirebirdConnection>(std::make_shared<FirebirdAttachment>(api, options));
}

std::shared_ptr<DriverBackend> CreateFirebirdBackend()
{
    return std::make_shared<FirebirdBackend>();
}
