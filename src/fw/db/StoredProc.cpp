/*
 * Reads a stored procedure's parameter names from RDB$PROCEDURE_PARAMETERS, then runs it as
 * EXECUTE PROCEDURE through a Query. Inputs are bound by position and returned values are copied
 * into the outputs. paramByName and execProc call prepare first, and it reads again only after the
 * name or database changes.
 */
#include "fw/db/StoredProc.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Database.h"
#include "fw/db/Identifier.h"
#include "fw/db/Transaction.h"

namespace fw {

void StoredProc::prepare()
{
    if (m_prepared) return;
    Query q(m_db, m_tr);
    q.sql().add(QStringLiteral("SELECT RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE FROM RDB$PROCEDURE_PARAMETERS"));
    // Ordering by type and then by number puts each list in declared order, and execProc binds by
    // that order.
    q.sql().add(QStringLiteral("WHERE RDB$PROCEDURE_NAME = :P ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"));
    q.paramByName(QStringLiteral("P")).setValue(m_name.toUpper());
    q.open();
    QList<Param> in, out;
    for (; !q.eof(); q.next()) {
        // Names are trimmed because the system table pads them with blanks.
        Param p(q.field(0)->asString().trimmed());
        if (q.field(1)->asInteger() == 0) in.append(p);
        else out.append(p);
    }
    q.close();
    // keep values already set by name
    for (Param& p : in)
        for (const Param& o : m_in)
            if (o.name().compare(p.name(), Qt::CaseInsensitive) == 0) p.setValue(o.value());
    // Values set on the old input list are kept only where a new parameter has the same name.
    m_in = in;
    m_out = out;
    m_prepared = true;
}

Param& StoredProc::paramByName(const QString& name)
{
    prepare();
    for (Param& p : m_in)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return p;
    for (Param& p : m_out)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return p;
    // Inputs are searched first, so an input hides an output of the same name.
    throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void StoredProc::execProc()
{
    prepare();
    Query q(m_db, m_tr);
    QString line = QStringLiteral("EXECUTE PROCEDURE ") + quoteIdentifier(m_name.toUpper());
    if (!m_in.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < m_in.size(); ++i) marks << QStringLiteral(":P%1").arg(i);
        line += QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    q.sql().add(line);
    for (int i = 0; i < m_in.size(); ++i) q.paramByName(QStringLiteral("P%1").arg(i)).setValue(m_in[i].value());
    q.execSQL();
    // A missing returned value becomes a null QVariant.
    for (int i = 0; i < m_out.size(); ++i) m_out[i].setValue(q.returnValues().value(i));
}

} // namespace fw
