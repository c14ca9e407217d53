#include "error.h"

#include <ibase.h>

namespace fb {

Error::Error(QString engineText, int sqlCode, QString sqlState, long gdsCode)
    : orv::Error(QString(), engineText), m_sqlCode(sqlCode), m_sqlState(std::move(sqlState)),
      m_gdsCode(gdsCode), m_engineText(std::move(engineText))
{
}

Error Error::fromEngine(QString engineText, int sqlCode, QString sqlState, long gdsCode)
{
    return Error(std::move(engineText), sqlCode, std::move(sqlState), gdsCode);
}

bool Error::isLockConflict() const
{
    return m_sqlCode == -913 || m_sqlState == QLatin1String("40001") || m_gdsCode == isc_deadlock ||
           m_gdsCode == isc_update_conflict || m_gdsCode == isc_lock_conflict;
}

} // namespace fb
