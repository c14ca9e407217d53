#pragma once

#include <QString>
#include <stdexcept>

// Error raised by the settings layer (INI files, settings paths). The text is
// Turkish and meant for the user; what() carries it as UTF-8 so the
// application-wide error report shows it unchanged.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
