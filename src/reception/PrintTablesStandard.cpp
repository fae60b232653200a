// Standard layout: the order's header once per printed page, the lines in
// pages of RighePerPagina lines, the last page completed with blank lines.
#include "reception/PrintTables.h"
#include "reception/PrintTablesSql.h"
#include "fw/ui/Messages.h"
#include <cmath>
#include <exception>

using namespace printtables;

namespace {

// Shown for each failed INSERT; the fill stops its loops, and the whole fill is rolled back at the
// end.
const QString MsgRiversamento = QStringLiteral("Errore interno durante il riversamento dei dati nella  tabella temporanea di stampa");
// Each failing INSERT is saved to this file before the message is shown.
const QString FileErrore = QStringLiteral("Errore.sql");

// "INSERT INTO <table> (<first>,<second>," then the other column names, the
// last line ending with ") VALUES(".
QStringList testaInsert(const QString& tabella, const std::vector<TColonnaStampa>& colonne)
{
    QStringList s;
    // The first two names share the INSERT line, the rest go eight per line. Example with the 27
    // row columns: NPAGINA,NRIGA on the first line, then lines of 8, 8 and 8 names and a last one
    // holding one name and ") VALUES(". Both layouts have more than two columns, which the loop
    // needs in order to write the closing ") VALUES(".
    s << QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") + colonne[0].nome + QLatin1Char(',')
             + colonne[1].nome + QLatin1Char(',');
    QString riga;
    int inRiga = 0;
    for (size_t i = 2; i < colonne.size(); ++i) {
        riga += colonne[i].nome;
        if (i + 1 == colonne.size()) {
            riga += QStringLiteral(") VALUES(");
            s << riga;
        } else {
            riga += QLatin1Char(',');
            if (++inRiga == 8) {
                s << riga;
                riga.clear();
                inRiga = 0;
            }
        }
    }
    return s;
}

// Value lines: each followed by ",", the last by ")".
void aggiungiValori(QStringList& s, const QStringList& valori)
{
    // One value per line in column order; the final ")" closes VALUES, so the list must be exactly
    // as long as the layout's columns.
    for (int i = 0; i < valori.size(); ++i)
        s << valori[i] + (i + 1 == valori.size() ? QLatin1Char(')') : QLatin1Char(','));
}

} // namespace

bool TStampaOrdCTabelle::PopolaTabelleStandard()
{
    TStampaOrdCModuli* m = moduli();
    const TLayoutStampa& def = DefinizioneLayout(Layout::Standard);
    // A RighePerPagina below 1 is taken as 1, which also keeps the page division below from
    // dividing by zero.
    const int R = RighePerPagina < 1 ? 1 : RighePerPagina;
    // Turns false at the first failed INSERT and stops every later loop.
    bool ok = true;

    // Header values, the same on every page but for NPAGINA.
    fw::Query& q = QueryAux1;
    q.close();
    q.sql().clear();
    q.sql() << QStringLiteral("SELECT A.DATADOCUMENTO,A.NDOCUMENTO,A.CODICECLIENTE,A.RAGSOCDEST,A.INDIRIZZODEST,A.CAPDEST,A.CITTADEST,A.PROVINCIADEST,A.NAZIONEDEST,")
            << QStringLiteral("A.DATAINIZIOTRASP,A.ORAINIZIOTRASP,A.TRASPORTOACURA,A.PESO,A.COLLI,A.ASPETTOBENI,A.SPESETRASPORTO,A.SPESEIMBALLO,A.NOTE,")
            << QStringLiteral("A.FATTURATO,A.STAMPATO,A.SCARICATO,A.TIPODOCUMENTO,A.CODICEINTESTATARIOFATT,A.STATOCONTOTERZI,A.GENERARENOTEESENZIONE,")
            << QStringLiteral("A.CODICEPAGAMENTO,A.DECORRENZAPAGAMENTO,A.CODICEBANCA,A.BANCA,A.CODICEBANCAABI,A.CODICESPORTELLOCAB,A.NCONTOCORRENTE,")
            << QStringLiteral("A.CAMBIO,A.MOSTRAINVALUTA,A.TOTALEIMPONIBILE,A.DATACONSEGNA,A.SETTIMANACONSEGNA,A.INFO1,A.INFO2,")
            << QStringLiteral("A.PERSONARIFERIMENTO,A.TIPORICHIESTA,A.RIFNUMWEB,A.RIFDATAWEB,")
            << QStringLiteral("B.PI,B.CF,B.RAGSOC,B.INDIRIZZO,B.CAP,B.CITTA,B.PROVINCIA,B.NAZIONE,B.FAX,B.EMAIL,")
            << QStringLiteral("C.DESCRIZIONE AS DESCRIZIONEPORTO,D.DESCRIZIONE AS CAUSALETRASPORTO,E.DESCRIZIONE AS VETTORE,")
            << QStringLiteral("F.DESCRIZIONE AS LUOGODIPARTENZA,G.DESCRIZIONE AS AGENTE,H.DESCRIZIONE AS DIVISA,")
            << QStringLiteral("I.DESCRIZIONE AS OPERATORE,L.DESCRIZIONE AS PAGAMENTO,")
            << QStringLiteral("M.RAGSOC AS RAGSOC_INT,M.INDIRIZZO AS INDIRIZZO_INT,M.CAP AS CAP_INT,")
            << QStringLiteral("M.CITTA AS CITTA_INT,M.PROVINCIA AS PROVINCIA_INT,M.NAZIONE AS NAZIONE_INT")
            << QStringLiteral("FROM ORDC A LEFT JOIN CLIENTI B ON")
            << QStringLiteral("(A.CODICECLIENTE=B.CODICE)")
            << QStringLiteral("LEFT JOIN PORTO C ON")
            << QStringLiteral("(A.PORTO=C.CODICE)")
            << QStringLiteral("LEFT JOIN CAUTRAS D ON")
            << QStringLiteral("(A.CAUSALETRASPORTO=D.CODICE)")
            << QStringLiteral("LEFT JOIN VETTORI E ON")
            << QStringLiteral("(A.VETTORE=E.CODICE)")
            << QStringLiteral("LEFT JOIN PARTENZ F ON")
            << QStringLiteral("(A.LUOGODIPARTENZA=F.CODICE)")
            << QStringLiteral("LEFT JOIN AGENTI G ON")
            << QStringLiteral("(A.AGENTE=G.CODICE)")
            << QStringLiteral("LEFT JOIN DIVISE H ON")
            << QStringLiteral("(A.DIVISA=H.CODICE)")
            << QStringLiteral("LEFT JOIN OPERATOR I ON")
            << QStringLiteral("(A.OPERATORE=I.CODICE)")
            << QStringLiteral("LEFT JOIN PAGAMENT L ON")
            << QStringLiteral("(A.CODICEPAGAMENTO=L.CODICE)")
            << QStringLiteral("LEFT JOIN CLIENTI M ON")
            << QStringLiteral("(A.CODICEINTESTATARIOFATT=M.CODICE)")
            << QStringLiteral("WHERE A.ID=") + Letterale(IDOrdine);
    q.open();
    // The header values below are all read from this row before q is reused for the order lines.
    q.first();

    // Shorthands for the value rules of PrintTablesSql, each looking a field up by name on the
    // current row of q.
    auto f = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)); };
    auto A = [&](const char* nome) { return valA(f(nome)); };
    auto N = [&](const char* nome) { return valN(f(nome)); };
    auto D = [&](const char* nome) { return valD(f(nome)); };
    auto Q = [&](const char* nome) { return valQ(f(nome)); };

    // Without a billing holder the six RAGSOCDEST..NAZIONEDEST values are NULL; with one they come
    // from the joined customer M, while the order's own destination fields go to the DESTMERCE
    // columns at the end.
    const bool conIntestatario = !f("CODICEINTESTATARIOFATT")->asString().isEmpty();
    auto intestatario = [&](const char* nome) { return conIntestatario ? A(nome) : Null; };

    QString pagamento;
    // With the payment hook enabled the description comes from the company module, an empty code
    // giving empty text; otherwise it is the joined PAGAMENT description.
    if (m->FunzioneEsternaAbilitata(FunzDecodificaPagament)) {
        const QString codice = f("CODICEPAGAMENTO")->asString();
        if (!codice.isEmpty()) pagamento = m->DecodificaDescrizionePagamentEst(codice);
    } else {
        pagamento = f("PAGAMENTO")->asString();
    }
    const fw::Field* rifData = f("RIFDATAWEB");
    // RIFORAWEB takes the time of day of RIFDATAWEB as hh:mm, e.g. 14:05; an empty RIFDATAWEB
    // gives NULL.
    const QString rifOra = rifData->asString().isEmpty()
                               ? Null
                               : Letterale(rifData->asDateTime().time().toString(QStringLiteral("hh:mm")));

    // Must follow def.testate one for one; slot 0 is rewritten with each page number, NOTE1 takes
    // A.NOTE, and NOTE2 and NOTE3 are always NULL.
    QStringList testata;   // NPAGINA comes first, set per page
    testata << QString() << D("DATADOCUMENTO") << Q("NDOCUMENTO") << Q("CODICECLIENTE")
            << intestatario("RAGSOC_INT") << intestatario("INDIRIZZO_INT") << intestatario("CAP_INT")
            << intestatario("CITTA_INT") << intestatario("PROVINCIA_INT") << intestatario("NAZIONE_INT")
            << A("CAUSALETRASPORTO") << D("DATAINIZIOTRASP") << A("ORAINIZIOTRASP") << A("TRASPORTOACURA")
            << A("VETTORE") << A("DESCRIZIONEPORTO") << N("PESO") << Q("COLLI") << A("ASPETTOBENI")
            << N("SPESETRASPORTO") << N("SPESEIMBALLO") << A("NOTE") << A("LUOGODIPARTENZA")
            << Q("FATTURATO") << Q("STAMPATO") << Q("SCARICATO") << A("TIPODOCUMENTO")
            << Q("CODICEINTESTATARIOFATT") << Q("STATOCONTOTERZI") << Q("GENERARENOTEESENZIONE")
            << testoA(pagamento) << D("DECORRENZAPAGAMENTO") << Q("CODICEBANCA") << A("BANCA")
            << A("CODICEBANCAABI") << A("CODICESPORTELLOCAB") << A("NCONTOCORRENTE") << A("AGENTE")
            << A("DIVISA") << N("CAMBIO") << Q("MOSTRAINVALUTA") << N("TOTALEIMPONIBILE") << D("DATACONSEGNA")
            << Q("SETTIMANACONSEGNA") << A("OPERATORE") << N("INFO1") << N("INFO2") << A("PERSONARIFERIMENTO")
            << A("TIPORICHIESTA") << Q("RIFNUMWEB") << D("RIFDATAWEB") << rifOra
            << (CheckMettiPrezzi ? QStringLiteral("'1'") : QStringLiteral("'0'"))
            << (CheckMettiUbicazioni ? QStringLiteral("'1'") : QStringLiteral("'0'"))
            << A("PI") << A("CF") << A("RAGSOC") << A("INDIRIZZO") << A("CAP") << A("CITTA") << A("PROVINCIA")
            << A("NAZIONE") << A("FAX") << A("EMAIL") << Null << Null << A("RAGSOCDEST") << A("INDIRIZZODEST")
            << A("CAPDEST") << A("CITTADEST") << A("PROVINCIADEST") << A("NAZIONEDEST");
    q.close();

    // The lines; the page count follows the rows actually read.
    const bool ubicazioneRiga = m->ValoreTabX(QStringLiteral("GestioneUbicazioni")) == QLatin1String("1");
    // With GestioneUbicazioni at 1 the location comes from the order line; otherwise from the
    // stock row of the current warehouse and opening.
    const QString colonnaUbicazione = ubicazioneRiga ? QStringLiteral("A.UBICAZIONE") : QStringLiteral("C.UBICAZIONE");
    q.sql().clear();
    q.sql() << QStringLiteral("SELECT A.CODICEARTICOLO,A.ESTENSIONECODICE,")
            << QStringLiteral("A.CODICEARTICOLOCLIFOR,A.DESCRIZIONE,A.NUMERATA,A.UDM,A.QUANTITAINCIFRE,A.QUANTITAINLETTERE,")
            << QStringLiteral("A.PREZZOUNITARIO,A.SCONTO,A.SCONTO2,A.SCONTO3,A.IMPORTO,A.CODIVA,B.ALIQUOTA,")
            << QStringLiteral("A.QUANTITAINPREPARAZIONE,A.QUANTITAINCONSEGNA,A.QUANTITAFATTURATA,A.QDISPCREAZ,A.NOTE,")
            << QStringLiteral("A.PERCPROVVIGIONE,A.AGENTE,A.SERIALE,A.DATASCADENZA,")
            << colonnaUbicazione
            << QStringLiteral("FROM RIGHEORDC A LEFT JOIN CODIVA B ON")
            << QStringLiteral("(A.CODIVA=B.CODICE)")
            << QStringLiteral("LEFT JOIN PROGMAG C ON")
            << QStringLiteral("(A.CODICEARTICOLO=C.CODICE)")
            << QStringLiteral("AND((A.ESTENSIONECODICE=C.ESTENSIONE)")
            << QStringLiteral("OR((A.ESTENSIONECODICE IS NULL)AND(C.ESTENSIONE IS NULL)))")
            << QStringLiteral("AND(C.MAGAZZINO=") + Letterale(m->MagazzinoCorrente()) + QStringLiteral(")")
            << QStringLiteral("AND(C.IDAPERTURA=") + Letterale(m->IDAperturaCorrente()) + QStringLiteral(")")
            << QStringLiteral("WHERE (A.CODICEDOCUMENTO=") + Letterale(IDOrdine) + QStringLiteral(")");
    // With this setting at 1 the lines are ordered by location, then by line number.
    if (m->ValoreTabX(QStringLiteral("StampaOrdinamentoRigheOrdC")) == QLatin1String("1"))
        q.sql() << QStringLiteral("ORDER BY ") << colonnaUbicazione << QStringLiteral(",A.NRIGA");
    else
        q.sql() << QStringLiteral("ORDER BY A.NRIGA");
    q.open();

    // Example: 53 lines with R = 25 give P = 3 pages and F = 22 blank lines; no lines still give
    // one page and F = 25.
    const int N_ = q.recordCount();
    int P = int(std::ceil(double(N_) / double(R)));
    if (P == 0) P = 1;
    const int F = R * P - N_;

    // Every INSERT goes through EseguiRiga on QueryAux2 with the shared dump file and message.
    auto esegui = [this, &ok](const QStringList& istruzione) { EseguiRiga(istruzione, FileErrore, MsgRiversamento, ok); };

    const QStringList insTestata = testaInsert(NomeTabellaTestate(), def.testate);
    // One header row per page, all alike but for NPAGINA, so each printed page finds its header.
    for (int pagina = 1; pagina <= P && ok; ++pagina) {
        testata[0] = Letterale(QString::number(pagina));
        QStringList s = insTestata;
        aggiungiValori(s, testata);
        esegui(s);
    }

    int pagina = 1, riga = 1;
    if (ok) {
        const QStringList insRiga = testaInsert(NomeTabellaRighe(), def.righe);
        const bool esternaIva = m->FunzioneEsternaAbilitata(FunzDecodificaCodIva);
        // The field pointers are looked up once on the reopened query and read again on each row
        // as q advances.
        const fw::Field *codArt = f("CODICEARTICOLO"), *est = f("ESTENSIONECODICE"), *cliFor = f("CODICEARTICOLOCLIFOR"),
                        *descr = f("DESCRIZIONE"), *numerata = f("NUMERATA"), *udm = f("UDM"),
                        *qCifre = f("QUANTITAINCIFRE"), *qLettere = f("QUANTITAINLETTERE"),
                        *prezzo = f("PREZZOUNITARIO"), *sc1 = f("SCONTO"), *sc2 = f("SCONTO2"), *sc3 = f("SCONTO3"),
                        *importo = f("IMPORTO"), *codIva = f("CODIVA"), *aliquota = f("ALIQUOTA"),
                        *qPrep = f("QUANTITAINPREPARAZIONE"), *qCons = f("QUANTITAINCONSEGNA"),
                        *qFatt = f("QUANTITAFATTURATA"), *qDisp = f("QDISPCREAZ"), *note = f("NOTE"),
                        *provv = f("PERCPROVVIGIONE"), *agente = f("AGENTE"), *seriale = f("SERIALE"),
                        *ubicazione = f("UBICAZIONE"), *scadenza = f("DATASCADENZA");
        for (q.first(); !q.eof() && ok; q.next()) {
            if (riga > R) {
                ++pagina;
                riga = 1;
            }
            QString aliq;
            if (esternaIva) {
                const QString codice = codIva->asString();
                if (!codice.isEmpty()) aliq = m->DecodificaAliquotaCodIvaEst(codice);
            } else {
                aliq = aliquota->asString();
            }
            const QString d = descr->asString();
            QStringList valori;
            // Must follow def.righe; an empty description is written as one space, and the VAT
            // rate goes through rule N so a decimal comma becomes a point.
            valori << Letterale(QString::number(pagina)) << Letterale(QString::number(riga)) << valA(codArt) << valA(est)
                   << valA(cliFor) << (d.isEmpty() ? QStringLiteral("' '") : testoA(d)) << valN(numerata)
                   << valA(udm) << valN(qCifre) << valN(qLettere) << valN(prezzo) << valN(sc1) << valN(sc2)
                   << valN(sc3) << valN(importo) << valQ(codIva) << testoN(aliq) << valN(qPrep) << valN(qCons)
                   << valN(qFatt) << valN(qDisp) << valA(note) << valN(provv) << valQ(agente) << valA(seriale)
                   << valA(ubicazione) << valD(scadenza);
            QStringList s = insRiga;
            aggiungiValori(s, valori);
            esegui(s);
            ++riga;
        }
    }
    q.close();

    for (int k = 1; k <= F && ok; ++k) {
        esegui({QStringLiteral("INSERT INTO ") + NomeTabellaRighe() + QStringLiteral(" (NPAGINA,NRIGA,"),
                QStringLiteral("DESCRIZIONE) VALUES("), Letterale(QString::number(pagina)) + QLatin1Char(','),
                Letterale(QString::number(riga)) + QLatin1Char(','), QStringLiteral("' ')")});
        ++riga;
    }

    // All the INSERTs are committed together only when every one succeeded; otherwise all are
    // rolled back, and the tables stay as the committed DELETEs left them.
    if (Transazione2.active()) {
        if (ok) Transazione2.commitRetaining();
        else Transazione2.rollbackRetaining();
    }
    return ok;
}
