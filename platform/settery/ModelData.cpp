/*
 * Tests a query against a rule: every filled condition must hold, values within one list are
 * alternatives, and a rule without conditions matches every query.
 */
#include "ModelData_p.h"

bool RuleMatch::matches(const ModelQuery& query) const
{
    return (sources.isEmpty() || sources.contains(query.scanType))
        && (signatures.isEmpty() || signatures.contains(query.signature))
        && (sheetTypes.isEmpty() || sheetTypes.contains(query.sheetType))
        && (oneClickKinds.isEmpty() || oneClickKinds.contains(query.oneClickKind))
        && (operations.isEmpty() || operations.contains(query.operation))
        && (!highSpeed || *highSpeed == query.highSpeed);
}
