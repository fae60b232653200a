/*
 * Builds DbError from the server's message and codes, and classifies it by looking for particular
 * codes anywhere in the code vector, not only in the first.
 */
#include "fw/db/DbError.h"
#include <ibase.h>

namespace fw {

DbError::DbError(const QString& message, int sqlCode, QVector<long> gdsCodes, int systemError)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode), m_gds(std::move(gdsCodes)),
      m_system(systemError)
{
}

bool DbError::isUpdateConflict() const
{
    return hasCode(isc_update_conflict);
}

bool DbError::isLockConflict() const
{
    return hasCode(isc_update_conflict) || hasCode(isc_lock_conflict) || hasCode(isc_deadlock);
}

} // namespace fw
