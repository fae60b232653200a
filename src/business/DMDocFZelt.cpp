// Model "ZELT2012": article codes, description and classifications read
// from a structured barcode, and the scan of a serial into a document line.
#include "business/DMDocF.h"
#include "foundation/SqlLiterals.h"
#include "fw/data/DataSet.h"
#include <functional>

namespace {

// Characters of the barcode from position Da (1-based), Quanti of them.
QString Pos(const QString& Barcode, int Da, int Quanti) { return Barcode.mid(Da - 1, Quanti); }

// Opens QueryAux1 on one statement; true when it found a row (then current).
bool Trovato(fw::Query& q, const QString& sql)
{
    // Closing first discards the previous result on q. Each lookup in a chain therefore overwrites
    // the last, which is why callers copy fields into locals before the next call.
    q.close();
    q.sql().clear();
    q.sql().add(sql);
    q.open();
    if (q.isEmpty()) return false;
    q.first();
    return true;
}

// Reads the named field of the current row as text.
QString Campo(fw::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome))->asString(); }

// Quotes the value as an SQL text literal for the equality tests below.
QString Uguale(const QString& v) { return SqlTestoQuotato(v); }

} // namespace

// Only the listed combinations of characters 18 and 3 give a result, e.g. '0' at 18 and '0' at 3
// give "1E"; any other combination returns empty, and the lookups that use it then find no row.
QString TDataModuleDocF::RiconoscimentoStagioniVecchieZelt(const QString& Barcode)
{
    const QString p18 = Pos(Barcode, 18, 1), p3 = Pos(Barcode, 3, 1);
    if (p18 == QLatin1String("5")) return QStringLiteral("2E");
    if (p18 == QLatin1String("2")) return QStringLiteral("1I");
    if (p18 == QLatin1String("6")) return QStringLiteral("2I");
    if (p18 == QLatin1String("0")) {
        if (p3 == QLatin1String("0")) return QStringLiteral("1E");
        if (p3 == QLatin1String("2")) return QStringLiteral("2I");
    }
    if (p18 == QLatin1String("1") && p3 == QLatin1String("2")) return QStringLiteral("2I");
    return QString();
}

namespace {

QString Stagione(TDataModuleDocF& d, const QString& Barcode)
{
    // A '0' in position 4 sends the barcode to RiconoscimentoStagioniVecchieZelt; otherwise
    // characters 3-4 are used as they are, e.g. "26".
    if (Pos(Barcode, 4, 1) == QLatin1String("0")) return d.RiconoscimentoStagioniVecchieZelt(Barcode);
    return Pos(Barcode, 3, 2);
}

// CODICE of the season's entry of CLASSIFICAZIONE2 matched by DESCRIZIONE.
QString Codice2Di(fw::Query& q, const QString& Descrizione)
{
    // Empty when no CLASSIFICAZIONE2 row has that DESCRIZIONE.
    return Trovato(q, QStringLiteral("SELECT CODICE FROM CLASSIFICAZIONE2 WHERE DESCRIZIONE=") + Uguale(Descrizione))
               ? Campo(q, "CODICE")
               : QString();
}

} // namespace

// Builds the article code from 2 characters of CLASSIFICAZIONE1.DESCRIZIONE1, 4 of
// CLASSIFICAZIONE2.DESCRIZIONE1, then barcode characters 5-8 and 9-12, e.g. "XY" + "ABCD" + "1234"
// + "5678". With no first match it returns empty; with no second match, only the two characters.
QString TDataModuleDocF::DecodificaCodiceArticoloZELT(const QString& Barcode)
{
    fw::Query& q = QueryAux1;
    QString Result;
    if (!Trovato(q, QStringLiteral("SELECT DESCRIZIONE1 FROM CLASSIFICAZIONE1 WHERE DESCRIZIONE=") +
                        Uguale(Pos(Barcode, 1, 2))))
        return Result;
    Result = Campo(q, "DESCRIZIONE1").left(2);
    if (!Trovato(q, QStringLiteral("SELECT DESCRIZIONE1,CODICE FROM CLASSIFICAZIONE2 WHERE DESCRIZIONE=") +
                        Uguale(Stagione(*this, Barcode))))
        return Result;
    // left(4) keeps the whole text when it is shorter.
    Result += Campo(q, "DESCRIZIONE1").left(4);
    return Result + Pos(Barcode, 5, 4) + Pos(Barcode, 9, 4);
}

// The same code as DecodificaCodiceArticoloZELT without the two-character prefix; empty when the
// second lookup fails.
QString TDataModuleDocF::DecodificaCodiceArticolo2ZELT(const QString& Barcode)
{
    fw::Query& q = QueryAux1;
    if (!Trovato(q, QStringLiteral("SELECT DESCRIZIONE1 FROM CLASSIFICAZIONE2 WHERE DESCRIZIONE=") +
                        Uguale(Stagione(*this, Barcode))))
        return QString();
    return Campo(q, "DESCRIZIONE1").left(4) + Pos(Barcode, 5, 4) + Pos(Barcode, 9, 4);
}

// Derived from the first article code through MagF, not from the barcode.
QString TDataModuleDocF::DecodificaCodiceArticolo3ZELT(const QString& Codice)
{
    return MagF->GeneraCodice3RandomDaCodice1(Codice);
}

// Characters 14-16; DecodificaClassificazione5ZELT returns the same slice.
QString TDataModuleDocF::DecodificaEstensioneCodiceArticoloZELT(const QString& Barcode) { return Pos(Barcode, 14, 3); }

QString TDataModuleDocF::DecodificaClassificazione5ZELT(const QString& Barcode) { return Pos(Barcode, 14, 3); }

// CLASSIFICAZIONE3 is matched by characters 5-8 under the code of the CLASSIFICAZIONE2 match, then
// CLASSIFICAZIONE4 by characters 9-12 under the code of that match. Only the last step is
// optional.
QString TDataModuleDocF::DecodificaDescrizioneZELT(const QString& Barcode)
{
    fw::Query& q = QueryAux1;
    QString Result;
    if (!Trovato(q, QStringLiteral("SELECT DESCRIZIONE1,CODICE FROM CLASSIFICAZIONE2 WHERE DESCRIZIONE=") +
                        Uguale(Stagione(*this, Barcode))))
        return Result;
    // Copied before the next Trovato reuses q.
    const QString Codice2 = Campo(q, "CODICE");
    if (!Trovato(q, QStringLiteral("SELECT DESCRIZIONE1,CODICE FROM CLASSIFICAZIONE3 WHERE DESCRIZIONE=") +
                        Uguale(Pos(Barcode, 5, 4)) + QStringLiteral(" AND CODICECOLLEGAMENTO=") + Uguale(Codice2)))
        return Result;
    Result = Campo(q, "DESCRIZIONE1");
    const QString Codice3 = Campo(q, "CODICE");
    if (Trovato(q, QStringLiteral("SELECT DESCRIZIONE1 FROM CLASSIFICAZIONE4 WHERE DESCRIZIONE=") +
                       Uguale(Pos(Barcode, 9, 4)) + QStringLiteral(" AND CODICECOLLEGAMENTO=") + Uguale(Codice3)))
        Result += QLatin1Char(' ') + Campo(q, "DESCRIZIONE1");
    // At most 50 characters, the CLASSIFICAZIONE4 part included.
    return Result.left(50);
}

// DESCRIZIONE is both the search key and the result, so a match returns barcode characters 1-2 as
// stored; no match returns empty.
QString TDataModuleDocF::DecodificaClassificazione1ZELT(const QString& Barcode)
{
    fw::Query& q = QueryAux1;
    return Trovato(q, QStringLiteral("SELECT DESCRIZIONE FROM CLASSIFICAZIONE1 WHERE DESCRIZIONE=") +
                          Uguale(Pos(Barcode, 1, 2)))
               ? Campo(q, "DESCRIZIONE")
               : QString();
}

// Returns the Stagione value as stored in CLASSIFICAZIONE2, or empty when no row has it.
QString TDataModuleDocF::DecodificaClassificazione2ZELT(const QString& Barcode)
{
    fw::Query& q = QueryAux1;
    return Trovato(q, QStringLiteral("SELECT DESCRIZIONE FROM CLASSIFICAZIONE2 WHERE DESCRIZIONE=") +
                          Uguale(Stagione(*this, Barcode)))
               ? Campo(q, "DESCRIZIONE")
               : QString();
}

// Classificazione2 is a description: it is turned into its CODICE first, then characters 5-8 are
// looked up among the CLASSIFICAZIONE3 rows linked to that code.
QString TDataModuleDocF::DecodificaClassificazione3ZELT(const QString& Barcode, const QString& Classificazione2)
{
    fw::Query& q = QueryAux1;
    const QString Codice2 = Codice2Di(q, Classificazione2);
    return Trovato(q, QStringLiteral("SELECT DESCRIZIONE FROM CLASSIFICAZIONE3 WHERE DESCRIZIONE=") +
                          Uguale(Pos(Barcode, 5, 4)) + QStringLiteral(" AND CODICECOLLEGAMENTO=") + Uguale(Codice2))
               ? Campo(q, "DESCRIZIONE")
               : QString();
}

// Both descriptions are resolved to codes in turn, class 2 then class 3 within it, before
// characters 9-12 are looked up under the class 3 code.
QString TDataModuleDocF::DecodificaClassificazione4ZELT(const QString& Barcode, const QString& Classificazione3,
                                                        const QString& Classificazione2)
{
    fw::Query& q = QueryAux1;
    const QString Codice2 = Codice2Di(q, Classificazione2);
    const QString Codice3 =
        Trovato(q, QStringLiteral("SELECT CODICE FROM CLASSIFICAZIONE3 WHERE DESCRIZIONE=") + Uguale(Classificazione3) +
                       QStringLiteral(" AND CODICECOLLEGAMENTO=") + Uguale(Codice2))
            ? Campo(q, "CODICE")
            : QString();
    return Trovato(q, QStringLiteral("SELECT DESCRIZIONE FROM CLASSIFICAZIONE4 WHERE DESCRIZIONE=") +
                          Uguale(Pos(Barcode, 9, 4)) + QStringLiteral(" AND CODICECOLLEGAMENTO=") + Uguale(Codice3))
               ? Campo(q, "DESCRIZIONE")
               : QString();
}

// Returns true only when a line was posted with an article attached. A repeated scan adds one to
// the last line and returns false, and an undecodable barcode returns false without touching
// Righe.
bool TDataModuleDocF::BarcodeCodiceArtSerialeZELT(const QString& Barcode, const QString& Ciclo, const QString& Cliente,
                                                  const QString& Data, QString& UltimoBarcode, bool Carico,
                                                  fw::DataSet& Righe, bool& InModifica, bool& NuovaRiga,
                                                  QLineEdit* EditCodice)
{
    const QString Codice = DecodificaCodiceArticoloZELT(Barcode);
    const QString Estensione = DecodificaEstensioneCodiceArticoloZELT(Barcode);
    // Nothing changes, UltimoBarcode included, when no article code can be derived.
    if (Codice.isEmpty()) return false;

    auto f = [&Righe](const char* n) { return Righe.fieldByName(QString::fromLatin1(n)); };

    // The same piece scanned again: one more on the last line.
    if (Barcode == UltimoBarcode) {
        if (!Righe.isEmpty()) {
            Righe.last();
            if (f("CODICEARTICOLO")->asString() == Codice) {
                Righe.edit();
                // Posted at once; InModifica and NuovaRiga are left as they were.
                f("QUANTITAINCIFRE")->setAsInteger(f("QUANTITAINCIFRE")->asInteger() + 1);
                Righe.post();
                return false;
            }
        }
    } else {
        UltimoBarcode = Barcode;
    }

    // Set while the line is being filled and cleared at the end on every outcome below.
    InModifica = true;
    fw::Field* NRiga = f("NRIGA");
    // Unlocked only to number a new line; locked again before post or cancel.
    NRiga->readOnly = false;
    if (NuovaRiga) {
        // Counted before the append, e.g. 3 lines give the new line number 4.
        const int Righe0 = Righe.recordCount();
        Righe.append();
        NRiga->setAsInteger(Righe0 + 1);
    } else {
        // With NuovaRiga false the current record is overwritten.
        Righe.edit();
    }
    auto ImpostaCodice = [&] {
        f("ESTENSIONECODICE")->setAsString(Estensione);
        f("CODICEARTICOLO")->setAsString(Codice);
    };
    ImpostaCodice();
    // One piece per scan; the whole barcode is kept as the serial.
    f("QUANTITAINCIFRE")->setAsInteger(1);
    f("SERIALE")->setAsString(Barcode);

    const QString Vuoto;
    // The two trailing arguments are always empty strings here.
    auto Aggancia = [&] {
        return AgganciaArticolo(Codice, Estensione, Ciclo, Cliente, Data, Carico, Righe, EditCodice, Vuoto, Vuoto);
    };
    bool ok = true;
    if (!Aggancia()) {
        // An article not yet known: create it from the barcode when every
        // piece can be derived.
        auto Deriva = [&](const std::function<QString()>& fn) {
            if (!ok) return QString();
            const QString v = fn();
            if (v.isEmpty()) ok = false;
            return v;
        };
        const QString Codice2 = Deriva([&] { return DecodificaCodiceArticolo2ZELT(Barcode); });
        const QString Codice3 = Deriva([&] { return DecodificaCodiceArticolo3ZELT(Codice); });
        const QString Descrizione = Deriva([&] { return DecodificaDescrizioneZELT(Barcode); });
        const QString C1 = Deriva([&] { return DecodificaClassificazione1ZELT(Barcode); });
        const QString C2 = Deriva([&] { return DecodificaClassificazione2ZELT(Barcode); });
        // C3 needs C2's text and C4 needs both, so this order is required.
        const QString C3 = Deriva([&] { return DecodificaClassificazione3ZELT(Barcode, C2); });
        const QString C4 = Deriva([&] { return DecodificaClassificazione4ZELT(Barcode, C3, C2); });
        // The article is created only when every derivation gave a value.
        if (ok) ok = CodificaInAnaMAg(Codice, Codice2, Codice3, Estensione, Descrizione, C1, C2, C3, C4, QString());
        if (ok) {
            // A failed look-up may have emptied the line's code: put it back
            // so that the new article is attached to this line.
            ImpostaCodice();
            ok = Aggancia();
        }
    }

    NRiga->readOnly = true;
    // Cancel discards the values put into the appended or edited record.
    if (ok)
        Righe.post();
    else
        Righe.cancel();
    // After any full attempt the next scan appends a fresh line.
    NuovaRiga = true;
    InModifica = false;
    return ok;
}
