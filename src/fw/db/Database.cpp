/*
 * Holds one attachment to a Firebird database and knows the transactions listed in m_transactions.
 * connect and createDatabase turn the parameter lines into a database parameter block through
 * buildDpb and attach through the dispatcher, releasing the provider whether or not the attach
 * succeeds; Firebird exceptions leave as DbError through fb::call. disconnect rolls back each open
 * transaction before detaching. The destructor disconnects and then clears each transaction's
 * back-pointer. executeImmediate runs one statement on the given transaction, else the default
 * one, else on a transaction of its own that it commits or rolls back.
 */
#include "fw/db/Database.h"
#include "fw/db/Catalog.h"
#include "fw/db/Credenziali.h"
#include "fw/db/FbApi.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Win1252.h"

using namespace Firebird;

namespace fw {

Database::~Database()
{
    // Errors are swallowed here because a destructor must not throw.
    try { disconnect(); } catch (...) {}
    // Each transaction still alive keeps a pointer back to this object; clearing it leaves none
    // pointing at a destroyed database.
    for (Transaction* t : m_transactions) t->m_db = nullptr;
}

// Accepts both "key=value" lines and the creation form USER 'name' or PASSWORD 'secret', with an
// optional isc_dpb_ prefix on the key; keys it does not know are dropped, and a key given twice is
// inserted twice.
QByteArray Database::buildDpb(bool forCreate) const
{
    fb::Status st;
    IXpbBuilder* b = fb::util()->getXpbBuilder(&st.wrapper, IXpbBuilder::DPB, nullptr, 0);
    bool haveUser = false, havePassword = false, haveCtype = false;
    for (const QString& line : m_params) {
        int eq = line.indexOf(QLatin1Char('='));
        QString key;
        QByteArray val;
        if (eq >= 0) {
            key = line.left(eq).trimmed().toLower();
            val = toWin1252(line.mid(eq + 1));
        } else {
            // creation lines: USER "name", PASSWORD "secret"
            QString t = line.trimmed();
            int sp = t.indexOf(QLatin1Char(' '));
            // A line with neither '=' nor a space carries no value and is skipped.
            if (sp < 0) continue;
            key = t.left(sp).toLower();
            if (key == QLatin1String("user")) key = QStringLiteral("user_name");
            QString v = t.mid(sp + 1).trimmed();
            // When the value starts with a quote, one character is cut from each end, so PASSWORD
            // 'abc' gives abc; the closing character is not checked.
            if (v.size() >= 2 && (v.startsWith(QLatin1Char('"')) || v.startsWith(QLatin1Char('\''))))
                v = v.mid(1, v.size() - 2);
            val = toWin1252(v);
        }
        // The prefix is eight characters, so isc_dpb_user_name=x and user_name=x name the same
        // entry.
        if (key.startsWith(QLatin1String("isc_dpb_"))) key = key.mid(8);
        if (key == QLatin1String("user_name") || key == QLatin1String("user")) {
            b->insertString(&st.wrapper, isc_dpb_user_name, val.constData());
            haveUser = true;
        } else if (key == QLatin1String("password")) {
            b->insertString(&st.wrapper, isc_dpb_password, val.constData());
            havePassword = true;
        } else if (key == QLatin1String("lc_ctype")) {
            b->insertString(&st.wrapper, isc_dpb_lc_ctype, val.constData());
            haveCtype = true;
        } else if (key == QLatin1String("sql_role_name")) {
            b->insertString(&st.wrapper, isc_dpb_sql_role_name, val.constData());
        } else if (key == QLatin1String("force_write")) {
            // A value that is not a number makes toInt return 0.
            b->insertInt(&st.wrapper, isc_dpb_force_write, val.trimmed().toInt());
        }
    }
    // A connection that names nobody (the stand-in libraries, the tests)
    // logs in as the program does, so that it also reaches a server.
    if (!haveUser) b->insertString(&st.wrapper, isc_dpb_user_name, toWin1252(utentePredefinito()).constData());
    if (!havePassword) b->insertString(&st.wrapper, isc_dpb_password, toWin1252(passwordPredefinita()).constData());
    // Without an lc_ctype line the connection asks for WIN1252, the encoding toWin1252 writes
    // every name and value in.
    if (!haveCtype) b->insertString(&st.wrapper, isc_dpb_lc_ctype, "WIN1252");
    if (forCreate) {
        // Only a creation sends page size and dialect; a plain attach leaves them out.
        b->insertInt(&st.wrapper, isc_dpb_page_size, 4096);
        b->insertInt(&st.wrapper, isc_dpb_sql_dialect, 3);
    }
    // The buffer is copied out before dispose frees the builder that owns it.
    QByteArray out(reinterpret_cast<const char*>(b->getBuffer(&st.wrapper)), int(b->getBufferLength(&st.wrapper)));
    b->dispose();
    return out;
}

void Database::connect()
{
    // Already attached: a second connect makes no second attachment.
    if (m_att) return;
    fb::call([&] {
        fb::Status st;
        QByteArray dpb = buildDpb(false);
        IProvider* prov = fb::master()->getDispatcher();
        try {
            m_att = prov->attachDatabase(&st.wrapper, toWin1252(m_name).constData(), unsigned(dpb.size()),
                                         reinterpret_cast<const unsigned char*>(dpb.constData()));
        } catch (...) {
            // The provider is released on the failure path and the success path alike; an
            // attachment made stays held in m_att.
            prov->release();
            throw;
        }
        prov->release();
    });
}

void Database::createDatabase()
{
    // Creating over an open connection detaches it first, which rolls back its open transactions.
    if (m_att) disconnect();
    fb::call([&] {
        fb::Status st;
        QByteArray dpb = buildDpb(true);
        IProvider* prov = fb::master()->getDispatcher();
        try {
            m_att = prov->createDatabase(&st.wrapper, toWin1252(m_name).constData(), unsigned(dpb.size()),
                                         reinterpret_cast<const unsigned char*>(dpb.constData()));
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
    });
}

void Database::disconnect()
{
    if (!m_att) return;
    // Each open transaction is rolled back with its errors ignored, so one failing rollback does
    // not keep the attachment from detaching.
    for (Transaction* t : m_transactions) {
        if (t->inTransaction()) {
            try { t->rollback(); } catch (...) {}
        }
    }
    fb::Status st;
    try {
        m_att->detach(&st.wrapper);
        m_att = nullptr;
    } catch (const FbException& e) {
        // a failed detach still leaves nothing usable behind
        m_att->release();
        m_att = nullptr;
        throw fb::toDbError(e);
    }
}

void Database::executeImmediate(const QString& sql, Transaction* tr)
{
    // A null transaction falls back to the default one; if that is null too, the statement runs on
    // a transaction started below.
    if (!tr) tr = m_defaultTr;
    // Attaches on demand, so a statement can be the first use of the database.
    if (!m_att) connect();
    QByteArray text = toWin1252(sql);
    fb::call([&] {
        fb::Status st;
        if (tr) {
            // The transaction is pointed at this database before its handle is taken.
            if (tr->defaultDatabase() != this) tr->setDefaultDatabase(this);
            ITransaction* handle = tr->handle();   // started before it is told of the statement
            tr->beforeStatement(sql, false, nullptr);
            m_att->execute(&st.wrapper, handle, 0, text.constData(), unsigned(sqlDialect), nullptr, nullptr, nullptr, nullptr);
        } else {
            // With no transaction at all, the statement runs in one started here and committed
            // only if it succeeds.
            ITransaction* t = m_att->startTransaction(&st.wrapper, 0, nullptr);
            try {
                m_att->execute(&st.wrapper, t, 0, text.constData(), unsigned(sqlDialect), nullptr, nullptr, nullptr, nullptr);
                t->commit(&st.wrapper);
            } catch (...) {
                fb::Status st2;
                // The rollback uses a second status so the statement's error is the one rethrown;
                // if the rollback itself fails, the handle is released instead.
                try { t->rollback(&st2.wrapper); } catch (...) { t->release(); }
                throw;
            }
        }
    });
}

} // namespace fw
