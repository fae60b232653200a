#pragma once
// Internal glue to the Firebird object API: the master interface, a status
// wrapper, and the conversion of Firebird's exceptions into DbError.
#include <firebird/Interface.h>
#include <ibase.h>
#include "fw/db/DbError.h"

namespace fw::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
DbError toDbError(const Firebird::FbException& e);
DbError toDbError(Firebird::IStatus* status);

// A ThrowStatusWrapper that lives as long as the call site.
struct Status {
    Status();
    ~Status();
    Firebird::IStatus* raw;
    Firebird::ThrowStatusWrapper wrapper;
};

// Runs f, turning a Firebird exception into DbError.
template <class F>
auto call(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        throw toDbError(e);
    }
}

} // namespace fw::fb
