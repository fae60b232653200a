/*
 * Gives one shared master interface, made only after the embedded engine's root is prepared, and
 * turns a Firebird status into DbError: the formatted text, every code, the SQL code and the first
 * Unix error number.
 */
#include "fw/db/FbApi.h"
#include "fw/db/EmbeddedEngine.h"
#include "fw/platform/Win1252.h"

namespace fw::fb {

Firebird::IMaster* master()
{
    // The engine reads its configuration when first used: its root is set first.
    static Firebird::IMaster* m = (prepareEmbeddedEngine(), Firebird::fb_get_master_interface());
    return m;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

DbError toDbError(Firebird::IStatus* status)
{
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, status);
    QVector<long> codes;
    int sqlCode = 0, sistema = 0;
    const intptr_t* v = status->getErrors();
    // status vector: isc_arg_gds code, then args until isc_arg_end
    for (int i = 0; v && v[i] != isc_arg_end;) {
        intptr_t kind = v[i];
        if (kind == isc_arg_gds) codes.push_back(long(v[i + 1]));
        if (kind == isc_arg_unix && sistema == 0) sistema = int(v[i + 1]);
        // A cstring argument takes three slots (kind, length, pointer) and every other kind takes
        // two, which keeps the walk aligned on the next kind.
        if (kind == isc_arg_cstring) i += 3;
        else i += 2;
    }
    if (v) sqlCode = int(isc_sqlcode(v));
    return DbError(fromWin1252(QByteArray(buf)).trimmed(), sqlCode, codes, sistema);
}

DbError toDbError(const Firebird::FbException& e) { return toDbError(e.getStatus()); }

// Each Status takes a fresh status from the master and disposes of it when it leaves scope.
Status::Status() : raw(master()->getStatus()), wrapper(raw) {}
Status::~Status() { raw->dispose(); }

} // namespace fw::fb
