#include "error.h"

#include <ibase.h>

namespace fb {

Error::Error(QString message, int sqlCode, QString sqlState, long gdsCode)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_sqlCode(sqlCode),
      m_sqlState(std::move(sqlState)), m_gdsCode(gdsCode)
{
}

bool Error::isLockConflict() const
{
    return m_sqlCode == -913 || m_sqlState == QLatin1String("40001") || m_gdsCode == isc_deadlock ||
           m_gdsCode == isc_update_conflict || m_gdsCode == isc_lock_conflict;
}

} // namespace fb
