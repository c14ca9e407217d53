#pragma once

// Internal glue to the Firebird object API shared by the layer's sources.

#include "error.h"

#include <firebird/Interface.h>

namespace fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// A status vector that turns an error into fb::Error.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    // Throws fb::Error when the last call failed; the vector is cleared either way.
    void check();
    bool failed() const;
    Error toError();

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace fb::detail
