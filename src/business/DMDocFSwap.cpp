// Exchange of a reserved serial on a delivery note with the serial of the
// piece actually shipped: log row, order lines, delivery-note lines, order
// movements, portal rows and the serial register, committed together.
#include "business/DMDocF.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/platform/Clock.h"
#include "fw/ui/Messages.h"
#include <exception>

namespace {

// Where a serial is referenced: its delivery-note line, its order movement,
// the order line of that movement and its portal insertion.
struct Riferimenti {
    // An empty string or a null date means the serial has no such reference. The swap then skips
    // the matching update, except for the reserved serial's delivery-note line.
    QString IdDDT, LineaDDT, NumeroDDT, NRigaDDT;
    QDate DataDDT;
    // Id of the MOVORD row that the delivery-note line, or the serial itself, points to.
    QString RifMovOrd;
    QString IdOrd, LineaOrd, NumeroOrd, NRigaOrd;
    QDate DataOrd;
    // IDINSERIMENTO of the serial's active portal insertion in P_STOINSCAR.
    QString IdInsP;
};

// The serial register's columns that move with the piece, in the order of
// the update.
const char* const ColonneRegistro[] = {"STATUS",          "PRESENTE",           "RIFIDORDWEB",
                                       "RIFNRIGAORDWEB",  "RIFIDORDIMPEGNO",    "RIFNRIGAORDIMPEGNO",
                                       "RIFLINEADOCUSCITA", "RIFIDDOCUSCITA",   "RIFNRIGADOCUSCITA"};
// Must equal the number of names in ColonneRegistro, because registro indexes both that array and
// the value lists, which LeggiRegistro builds in the same order, up to this count.
const int NColonneRegistro = 9;

// Between apostrophes even when empty, an apostrophe inside doubled.
QString Testo(const QString& v) { return v.isEmpty() ? QStringLiteral("''") : SqlTestoQuotato(v); }

QString Campo(fw::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome))->asString(); }

QDate Data(fw::Query& q, const char* nome)
{
    fw::Field* f = q.fieldByName(QString::fromLatin1(nome));
    // A null date becomes an invalid QDate.
    return f->isNull() ? QDate() : f->asDateTime().date();
}

void Apri(fw::Query& q, const QStringList& righe)
{
    // Runs a select and moves to its first row. Callers check isEmpty before reading any field.
    q.close();
    q.sql().clear();
    for (const QString& r : righe) q.sql().add(r);
    q.open();
    q.first();
}

// The order line a movement belongs to (columns RIF* of MOVORD).
void LeggiRigaOrdine(fw::Query& q, Riferimenti& r)
{
    // The query must expose RIFIDDOC, RIFLINEADOC, RIFDATADOC, RIFNUMDOC and RIFNRIGADOC under
    // these names; the MOVORD query and both joined delivery-note queries do.
    r.IdOrd = Campo(q, "RIFIDDOC");
    r.LineaOrd = Campo(q, "RIFLINEADOC");
    r.DataOrd = Data(q, "RIFDATADOC");
    r.NumeroOrd = Campo(q, "RIFNUMDOC");
    r.NRigaOrd = Campo(q, "RIFNRIGADOC");
}

// A delivery-note line with its movement and that movement's order line.
void LeggiRigaDDT(fw::Query& q, Riferimenti& r)
{
    r.LineaDDT = Campo(q, "LINEA");
    r.DataDDT = Data(q, "DATADOCUMENTO");
    r.NumeroDDT = Campo(q, "NDOCUMENTO");
    r.NRigaDDT = Campo(q, "NRIGA");
    r.RifMovOrd = Campo(q, "RIFMOVORD");
    LeggiRigaOrdine(q, r);
}

QStringList LeggiRegistro(fw::Query& q)
{
    QStringList v;
    // With no register row, every value is empty, so the other serial's register row receives
    // empty values.
    for (const char* c : ColonneRegistro) v << (q.isEmpty() ? QString() : Campo(q, c));
    return v;
}

// The portal insertion of a serial; Stati is the condition on the session.
QString InserimentoPortale(fw::Query& q, const QString& Seriale, const QString& Stati, const QString& Escluso)
{
    // Only active insertions, with STATUS '1', are considered. Stati filters on the session's
    // status, so an insertion whose session is missing is never chosen. Escluso keeps the two
    // sides from picking the same insertion, and only the first match is used.
    QStringList s{QStringLiteral("SELECT A.IDINSERIMENTO"), QStringLiteral("FROM P_STOINSCAR A LEFT JOIN P_ORDINI B ON"),
                  QStringLiteral("(A.IDSESSIONE=B.IDSESSIONE)"),
                  QStringLiteral("WHERE (A.CODICEBARCODE=") + Testo(Seriale) + QStringLiteral(")"),
                  QStringLiteral("AND(A.STATUS='1')"), Stati};
    if (!Escluso.isEmpty()) s << QStringLiteral("AND(A.IDINSERIMENTO<>") + Testo(Escluso) + QStringLiteral(")");
    Apri(q, s);
    return q.isEmpty() ? QString() : Campo(q, "IDINSERIMENTO");
}

} // namespace

// Exchanges the reserved serial on delivery note IDDDT with the serial actually shipped. All
// references of both serials are read first. Then a log row is written, each side's order line,
// delivery-note line, order movement and portal insertion are rewritten with the other serial, and
// the two register rows swap their status and references. Everything is committed together only if
// each statement succeeded.
bool TDataModuleDocF::SwapSerialiDDT(const QString& IDDDT, const QString& SerialePrenotato,
                                     const QString& SerialeEvaso)
{
    fw::Query& q = QueryAux1;
    // P and E are quoted literals, used both in the search conditions and as the new values.
    const QString P = Testo(SerialePrenotato);
    const QString E = Testo(SerialeEvaso);

    // --- Reserved serial: register, delivery-note line, portal.
    Apri(q, {QStringLiteral("SELECT CODICEARTICOLO,ESTENSIONECODICE,STATUS,"),
             QStringLiteral("RIFIDORDWEB,RIFNRIGAORDWEB,RIFIDORDIMPEGNO,RIFNRIGAORDIMPEGNO,"),
             QStringLiteral("RIFLINEADOCUSCITA,RIFIDDOCUSCITA,RIFNRIGADOCUSCITA,PRESENTE"), QStringLiteral("FROM ANASERMAG"),
             QStringLiteral("WHERE CODICEBARCODE=") + P});
    // If the reserved serial is not in the register, the log records an empty article code and
    // extension.
    const QString CodiceArticolo = q.isEmpty() ? QString() : Campo(q, "CODICEARTICOLO");
    const QString Estensione = q.isEmpty() ? QString() : Campo(q, "ESTENSIONECODICE");
    const QStringList RegistroP = LeggiRegistro(q);

    Riferimenti p;
    p.IdDDT = IDDDT;
    Apri(q, {QStringLiteral("SELECT A.LINEA,A.DATADOCUMENTO,A.NDOCUMENTO,B.NRIGA,"),
             QStringLiteral("B.RIFMOVORD,C.RIFLINEADOC,C.RIFDATADOC,C.RIFNUMDOC,"), QStringLiteral("C.RIFNRIGADOC,C.RIFIDDOC"),
             QStringLiteral("FROM DDT A LEFT JOIN RIGHEDDT B ON"), QStringLiteral("(A.ID=B.CODICEDOCUMENTO)"),
             QStringLiteral("LEFT JOIN MOVORD C ON"), QStringLiteral("(B.RIFMOVORD=C.ID)"),
             QStringLiteral("WHERE (A.ID=") + Testo(IDDDT) + QStringLiteral(")"),
             QStringLiteral("AND(B.SERIALE=") + P + QStringLiteral(")")});
    // Only a line on delivery note IDDDT counts. Without one, p keeps just IdDDT, and its
    // delivery-note update later has an empty row number.
    if (!q.isEmpty()) LeggiRigaDDT(q, p);
    p.IdInsP = InserimentoPortale(q, SerialePrenotato, QStringLiteral("AND(B.STATUS='AUTORIZZATO')"), QString());

    // --- Shipped serial: the first place that uses it, portal, register.
    Riferimenti e;
    // The shipped serial is searched on any delivery note. Failing that, it is searched in the
    // order movements, then in the order lines, and only the first place found is used.
    Apri(q, {QStringLiteral("SELECT B.ID,B.LINEA,B.DATADOCUMENTO,B.NDOCUMENTO,A.NRIGA,"),
             QStringLiteral("A.RIFMOVORD,C.RIFLINEADOC,C.RIFDATADOC,C.RIFNUMDOC,"), QStringLiteral("C.RIFNRIGADOC,C.RIFIDDOC"),
             QStringLiteral("FROM RIGHEDDT A LEFT JOIN DDT B ON"), QStringLiteral("(A.CODICEDOCUMENTO=B.ID)"),
             QStringLiteral("LEFT JOIN MOVORD C ON"), QStringLiteral("(A.RIFMOVORD=C.ID)"),
             QStringLiteral("WHERE (A.SERIALE=") + E + QStringLiteral(")")});
    if (!q.isEmpty()) {
        e.IdDDT = Campo(q, "ID");
        LeggiRigaDDT(q, e);
    } else {
        Apri(q, {QStringLiteral("SELECT ID,RIFIDDOC,RIFDATADOC,RIFNRIGADOC,RIFLINEADOC,RIFNUMDOC FROM MOVORD"),
                 QStringLiteral("WHERE (NUMEROSERIALE=") + E + QStringLiteral(")")});
        if (!q.isEmpty()) {
            e.RifMovOrd = Campo(q, "ID");
            LeggiRigaOrdine(q, e);
        } else {
            Apri(q, {QStringLiteral("SELECT B.ID,B.LINEA,B.DATADOCUMENTO,B.NDOCUMENTO,A.NRIGA"),
                     QStringLiteral("FROM RIGHEORDC A LEFT JOIN ORDC B ON"), QStringLiteral("(A.CODICEDOCUMENTO=B.ID)"),
                     QStringLiteral("WHERE (A.SERIALE=") + E + QStringLiteral(")")});
            if (!q.isEmpty()) {
                e.IdOrd = Campo(q, "ID");
                e.LineaOrd = Campo(q, "LINEA");
                e.DataOrd = Data(q, "DATADOCUMENTO");
                e.NumeroOrd = Campo(q, "NDOCUMENTO");
                e.NRigaOrd = Campo(q, "NRIGA");
            }
        }
    }
    // The shipped side also accepts sessions in CONFERMA AGE, and it excludes the insertion
    // already found for the reserved serial.
    e.IdInsP = InserimentoPortale(q, SerialeEvaso,
                                  QStringLiteral("AND((B.STATUS='CONFERMA AGE')OR(B.STATUS='AUTORIZZATO'))"), p.IdInsP);

    Apri(q, {QStringLiteral("SELECT STATUS,RIFIDORDWEB,RIFNRIGAORDWEB,"),
             QStringLiteral("RIFIDORDIMPEGNO,RIFNRIGAORDIMPEGNO,RIFLINEADOCUSCITA,"),
             QStringLiteral("RIFIDDOCUSCITA,RIFNRIGADOCUSCITA,PRESENTE"), QStringLiteral("FROM ANASERMAG"),
             QStringLiteral("WHERE CODICEBARCODE=") + E});
    const QStringList RegistroE = LeggiRegistro(q);
    q.close();

    // --- Writing: every statement in the main transaction, which is
    // committed once at the end or rolled back as a whole.
    bool ok = true;
    // After the first failure every later statement is skipped. The failing SQL is saved to
    // Errore.sql and the user sees that step's message. Only std::exception is caught.
    auto esegui = [&](const QStringList& righe, const QString& messaggio) {
        if (!ok) return;
        q.close();
        q.sql().clear();
        for (const QString& r : righe) q.sql().add(r);
        try {
            q.execSQL();
        } catch (const std::exception&) {
            ok = false;
            q.sql().saveToFile(QStringLiteral("Errore.sql"));
            fw::ui::Messages::show(messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        }
    };

    // Ten values per side, in the order of the P* and E* columns of LOGSWAP.
    auto valoriLog = [](const Riferimenti& r, QStringList& v) {
        v << SqlTestoQuotato(r.LineaDDT) << SqlData(r.DataDDT) << SqlTestoQuotato(r.NumeroDDT)
          << SqlTestoQuotato(r.NRigaDDT) << SqlTestoQuotato(r.RifMovOrd) << SqlTestoQuotato(r.LineaOrd)
          << SqlData(r.DataOrd) << SqlTestoQuotato(r.NumeroOrd) << SqlTestoQuotato(r.NRigaOrd)
          << SqlTestoQuotato(r.IdInsP);
    };
    // Six common values, then ten for the reserved side and ten for the shipped side, make 26
    // values, matching the columns after ID, which the generator supplies.
    QStringList valori{SqlDataOra(fw::platform::Clock::now()), Testo(QString::number(PTabX->GetNumUser())),
                       Testo(CodiceArticolo), SqlTestoQuotato(Estensione), P, E};
    valoriLog(p, valori);
    valoriLog(e, valori);
    QStringList log{QStringLiteral("INSERT INTO LOGSWAP(ID,DATAORA,OPERATORE,CODICEARTICOLO,"),
                    QStringLiteral("ESTENSIONEARTICOLO,CODICESERIALEPRENOTATO,CODICESERIALEEVASO,"),
                    QStringLiteral("PLINEADDT,PDATADDT,PNUMERODDT,PNRIGADDT,PRIFMOVORD,PLINEAORD,"),
                    QStringLiteral("PDATAORD,PNUMEROORD,PNRIGAORD,PIDINSP_STOINSCAR,ELINEADDT,"),
                    QStringLiteral("EDATADDT,ENUMERODDT,ENRIGADDT,ERIFMOVORD,ELINEAORD,"),
                    QStringLiteral("EDATAORD,ENUMEROORD,ENRIGAORD,EIDINSP_STOINSCAR) VALUES("),
                    QStringLiteral("GEN_ID(IDLOGSWAPCOUNTER,1),")};
    // Every value but the last is followed by a comma; the last closes the VALUES list.
    for (int i = 0; i < valori.size(); ++i)
        log << valori[i] + (i + 1 < valori.size() ? QStringLiteral(",") : QStringLiteral(")"));
    esegui(log, QStringLiteral("Errore interno durante la storicizzazione dello swap seriali"));

    // One side: the order line, the delivery-note line, the movement and the
    // portal insertion of r receive the serial Nuovo.
    auto scambia = [&](const Riferimenti& r, const QString& Nuovo, bool DDTSempre, const QString& Finale) {
        const QString Base = QStringLiteral("Errore interno durante lo swap ");
        if (!r.IdOrd.isEmpty() && !r.NRigaOrd.isEmpty())
            esegui({QStringLiteral("UPDATE RIGHEORDC SET"), QStringLiteral("SERIALE=") + Nuovo,
                    QStringLiteral("WHERE (CODICEDOCUMENTO=") + Testo(r.IdOrd) + QStringLiteral(")"),
                    QStringLiteral("AND(NRIGA=") + Testo(r.NRigaOrd) + QStringLiteral(")")},
                   Base + QStringLiteral("nell'ordine ") + Finale);
        if (DDTSempre || (!r.IdDDT.isEmpty() && !r.NRigaDDT.isEmpty()))
            esegui({QStringLiteral("UPDATE RIGHEDDT SET"), QStringLiteral("SERIALE=") + Nuovo,
                    QStringLiteral("WHERE (CODICEDOCUMENTO=") + Testo(r.IdDDT) + QStringLiteral(")"),
                    QStringLiteral("AND(NRIGA=") + Testo(r.NRigaDDT) + QStringLiteral(")")},
                   Base + QStringLiteral("nel DDT ") + Finale);
        if (!r.RifMovOrd.isEmpty())
            esegui({QStringLiteral("UPDATE MOVORD SET"), QStringLiteral("NUMEROSERIALE=") + Nuovo,
                    QStringLiteral("WHERE ID=") + Testo(r.RifMovOrd)},
                   Base + QStringLiteral("nel movimento ordine ") + Finale);
        if (!r.IdInsP.isEmpty())
            esegui({QStringLiteral("UPDATE P_STOINSCAR SET"), QStringLiteral("CODICEBARCODE=") + Nuovo,
                    QStringLiteral("WHERE IDINSERIMENTO=") + Testo(r.IdInsP)},
                   Base + QStringLiteral("nel portale ") + Finale);
    };
    // The reserved line is always rewritten: a reserved serial that is not
    // on the delivery note leaves its line number empty, which the server
    // refuses, and the whole swap is undone.
    scambia(p, E, true, QStringLiteral("del seriale prenotato con quello evaso"));
    // The shipped side's delivery-note line is rewritten only when one was found, unlike the
    // reserved side's.
    scambia(e, P, false, QStringLiteral("del seriale evaso con quello prenotato"));

    // Sets all nine register columns of Seriale to the other serial's values, so the reservation
    // and the outgoing-document references follow the piece actually shipped.
    auto registro = [&](const QString& Seriale, const QStringList& Valori, const QString& messaggio) {
        QStringList s{QStringLiteral("UPDATE ANASERMAG SET")};
        for (int i = 0; i < NColonneRegistro; ++i)
            s << QString::fromLatin1(ColonneRegistro[i]) + QLatin1Char('=') + SqlTestoQuotato(Valori[i]) +
                     (i + 1 < NColonneRegistro ? QStringLiteral(",") : QString());
        s << QStringLiteral("WHERE CODICEBARCODE=") + Seriale;
        esegui(s, messaggio);
    };
    registro(E, RegistroP, QStringLiteral("Errore interno durante lo swap nel seriale evaso con i dati del seriale prenotato"));
    registro(P, RegistroE, QStringLiteral("Errore interno durante lo swap nel seriale prenotato con i dati del seriale evaso"));

    // The single commit or rollback happens only when the main transaction is active. The
    // retaining forms keep it open, and ok is returned in either case.
    fw::Transaction& tr = *PTabX->IBTransaction1;
    if (tr.active()) {
        if (ok)
            tr.commitRetaining();
        else
            tr.rollbackRetaining();
    }
    return ok;
}
