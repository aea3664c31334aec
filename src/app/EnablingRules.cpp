/*
 * Maps the window state to control flags: most follow the open connection, the listed-table flags
 * also need rows, and index statistics depend on the detected kind.
 */
#include "app/EnablingRules.h"

EnablingRules EnablingRules::For(const EnablingState &state)
{
    EnablingRules rules;
    rules.closeDatabase = state.connected;
    rules.consoleConnected = state.connected;
    rules.consoleResult = state.result;
    rules.consoleHistory = state.historyRows;
    rules.overviewConnected = state.connected;
    rules.overviewListed = state.connected && state.tablesListed;
    rules.indexStatisticsVisible = state.detectedKind == dkInterbase || state.detectedKind == dkOracle;
    return rules;
}
