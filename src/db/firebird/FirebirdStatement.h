#pragma once

#include "db/Driver.h"

#include <memory>
#include <vector>

class FirebirdStatementHandle;

// A statement prepared with "?" markers; each execution binds the current
// parameter values in marker order.
class FirebirdStatement : public DriverStatement
{
public:
    FirebirdStatement(std::shared_ptr<FirebirdStatementHandle> statement, std::vector<int> markerParams);

    qint64 execute(const SqlParams &params) override;
    std::unique_ptr<DriverCursor> executeQuery(const SqlParams &params) override;
    bool returnsRows() const override;

private:
    std::vector<QVariant> valuesInMarkerOrder(const SqlParams &params) const;

    std::shared_ptr<FirebirdStatementHandle> m_statement;
    std::vector<int> m_markerParams;
};
