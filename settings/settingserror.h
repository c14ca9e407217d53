#pragma once

#include "core/error.h"

// Error raised by the settings layer (INI files, settings paths). The text is
// Turkish and meant for the user.
class SettingsError : public orv::Error
{
public:
    using orv::Error::Error;
};
