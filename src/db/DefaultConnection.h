#pragma once

class SqlConnection;

// The process-wide default connection: the data module's connection, which
// objects given no connection of their own use. nullptr when none is registered.
void SetDefaultConnection(SqlConnection *connection);
SqlConnection *DefaultConnection();
