/*
 * Gives the layer process-wide engine interfaces and a Status that wraps one engine status vector.
 * Each interface is fetched once, on the first call, through master(). A Status is passed to
 * engine calls. check(), or failed() followed by toError(), turns an engine error into fb::Error
 * and resets the vector so the next call can reuse it.
 */
#include "client_p.h"

#include <ibase.h>

namespace fb::detail {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    // The dispatcher picks the remote or the embedded engine from the path.
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

Error Status::toError()
{
    char text[4096];
    util()->formatStatus(text, sizeof text, &m_wrapper);
    const ISC_STATUS *vector = m_wrapper.getErrors();
    int sqlCode = int(isc_sqlcode(vector));
    char state[6] = {0};
    fb_sqlstate(state, vector);
    // The first ISC code is read only when the vector opens with an isc_arg_gds entry; otherwise
    // the code is reported as 0.
    long gds = (vector[0] == isc_arg_gds) ? long(vector[1]) : 0;
    // Resetting here lets a caller that throws the returned error reuse the same Status for
    // cleanup calls.
    m_wrapper.init();
    return Error::fromEngine(QString::fromUtf8(text).trimmed(), sqlCode, QString::fromLatin1(state), gds);
}

void Status::check()
{
    if (failed())
        throw toError();
    m_wrapper.init();
}

} // namespace fb::detail
