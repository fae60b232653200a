// Document lines: article look-up, line amounts, filling a line from an
// article, creating an article, customisation entry points.
#include "business/DMDocF.h"
#include "business/ModuliComuni.h"
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/data/DataSet.h"
#include "fw/platform/Clock.h"
#include "fw/ui/Messages.h"
#include <QLineEdit>
#include <cmath>

namespace {

// Message given by both article look-ups when no row matches, and only when the ControlloTestoDoc1
// setting is "1"; with any other setting the look-up fails silently and leaves Messaggio empty, so
// callers must not treat an empty message as success.
const QString MsgInesistente = QStringLiteral("Articolo inesistente");

// A null column reads as zero, so a missing price, discount or stock quantity never turns an
// amount into null. The result is long double to match the price fields of TArticolo.
long double Numero(fw::Field* f) { return f->isNull() ? 0.0L : static_cast<long double>(f->asFloat()); }

// True while the record is being edited or inserted. InModifica uses it so that edit() is called
// only on a record not yet open, and AgganciaArticolo uses it as one of the conditions for
// defaulting the agent.
bool Modifica(fw::DataSet& d)
{
    return d.state() == fw::DataSetState::Edit || d.state() == fw::DataSetState::Insert;
}

// Writing a field needs the record open; calling edit() while an insert is in progress is avoided,
// so this works for new and existing lines alike.
void InModifica(fw::DataSet& d)
{
    if (!Modifica(d)) d.edit();
}

// Description, unit, VAT code, prices and discounts of an ANAMAG row.
void DescrizioneEPrezzi(TArticolo& Articolo, fw::Query& q)
{
    // Shared by both look-ups, so each caller's SELECT must include all nine of these columns
    // under these names.
    auto f = [&q](const char* n) { return q.fieldByName(QString::fromLatin1(n)); };
    Articolo.Descrizione1 = f("DESCRIZIONE1")->asString();
    Articolo.Udm = f("UDM")->asString();
    Articolo.CodIva = f("CODIVA")->asInteger();
    Articolo.PrezzoListinoFornitore = Numero(f("PREZZOLISTINOFORNITORE"));
    Articolo.Sconto1 = Numero(f("SCONTO1"));
    Articolo.Sconto2 = Numero(f("SCONTO2"));
    Articolo.Sconto3 = Numero(f("SCONTO3"));
    Articolo.PrezzoAcquistoNetto = Numero(f("PREZZOACQUISTONETTO"));
    Articolo.PrezzoVendita = Numero(f("PREZZOVENDITA"));
}

} // namespace

// Looks up an article by code and extension, together with its stock in the current warehouse and
// opening of MagF, and fills Articolo. On success it returns true even for a blocked article,
// which the caller sees only through Bloccato; on failure it returns false with Articolo holding
// just the key.
bool TDataModuleDocF::DecodificaArticolo(TArticolo& Articolo, QString& Messaggio)
{
    Messaggio.clear();
    const QString Codice = Articolo.Codice, Estensione = Articolo.Estensione;
    // Every member except the key is reset first, so nothing from a previous look-up survives,
    // whether this one succeeds or fails.
    Articolo = TArticolo{};
    Articolo.Codice = Codice;
    Articolo.Estensione = Estensione;

    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux3.close();
    QueryAux3.sql().clear();
    auto add = [this](const QString& s) { QueryAux3.sql().add(s); };
    add(QStringLiteral("SELECT A.CODICE2,A.DESCRIZIONE1,A.UDM,A.CODIVA,"));
    add(QStringLiteral("A.PREZZOLISTINOFORNITORE,A.SCONTO1,A.SCONTO2,A.SCONTO3,"));
    add(QStringLiteral("A.PREZZOACQUISTONETTO,A.PREZZOVENDITA,A.NOTE,A.STATUS,"));
    add(QStringLiteral("B.QUANTITAPRESENTE"));
    // The warehouse and opening conditions are in the ON clause rather than in WHERE, so an
    // article with no stock row for the current warehouse still comes back as one row, with a null
    // QUANTITAPRESENTE that Numero turns into 0.
    add(QStringLiteral("FROM ANAMAG A LEFT JOIN PROGMAG B ON"));
    add(QStringLiteral("(A.CODICE=B.CODICE)"));
    // Extensions match when they are equal or both null, because a plain equality never matches
    // null with null.
    add(QStringLiteral("AND((A.ESTENSIONE=B.ESTENSIONE)"));
    add(QStringLiteral("OR((A.ESTENSIONE IS NULL)AND(B.ESTENSIONE IS NULL)))"));
    add(QStringLiteral("AND(B.MAGAZZINO=") + SqlTestoQuotato(MagF->MagazzinoCorrente) + QStringLiteral(")"));
    add(QStringLiteral("AND(B.IDAPERTURA=") + SqlTestoQuotato(MagF->IDAperturaCorrente) + QStringLiteral(")"));
    add(QStringLiteral("WHERE (A.CODICE=") + SqlTestoQuotato(Codice) + QStringLiteral(")"));
    // An empty extension is looked up as null in ANAMAG, not as an empty string.
    if (Estensione.isEmpty())
        add(QStringLiteral("AND(A.ESTENSIONE IS NULL)"));
    else
        add(QStringLiteral("AND(A.ESTENSIONE=") + SqlTestoQuotato(Estensione) + QStringLiteral(")"));
    QueryAux3.open();
    if (QueryAux3.isEmpty()) {
        QueryAux3.close();
        if (ValoreTabX(QStringLiteral("ControlloTestoDoc1"), false) == QLatin1String("1")) Messaggio = MsgInesistente;
        return false;
    }
    // When more than one row matches, only the first is used.
    QueryAux3.first();
    auto f = [this](const char* n) { return QueryAux3.fieldByName(QString::fromLatin1(n)); };
    Articolo.Codice2 = f("CODICE2")->asString();
    DescrizioneEPrezzi(Articolo, QueryAux3);
    Articolo.Note = f("NOTE")->asString();
    Articolo.Bloccato = f("STATUS")->asString() == QLatin1String("1");
    Articolo.QuantitaPresente = static_cast<double>(Numero(f("QUANTITAPRESENTE")));
    QueryAux3.close();
    return true;
}

// Looks up an article by its secondary code Codice2 and returns the primary code, the extension,
// the description and the prices. Only the members cleared below are reset; Codice2, Note,
// Bloccato and QuantitaPresente keep whatever they held before the call.
bool TDataModuleDocF::DecodificaArticoloCod2(TArticolo& Articolo, QString& Messaggio)
{
    Messaggio.clear();
    Articolo.Codice.clear();
    Articolo.Estensione.clear();
    Articolo.Descrizione1.clear();
    Articolo.Udm.clear();
    Articolo.CodIva = 0;
    Articolo.PrezzoListinoFornitore = Articolo.Sconto1 = Articolo.Sconto2 = Articolo.Sconto3 = 0;
    Articolo.PrezzoAcquistoNetto = Articolo.PrezzoVendita = Articolo.Provvigione = 0;

    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux3.close();
    QueryAux3.sql().clear();
    QueryAux3.sql().add(QStringLiteral("SELECT CODICE,ESTENSIONE,DESCRIZIONE1,UDM,CODIVA,"));
    QueryAux3.sql().add(QStringLiteral("PREZZOLISTINOFORNITORE,SCONTO1,SCONTO2,SCONTO3,"));
    QueryAux3.sql().add(QStringLiteral("PREZZOACQUISTONETTO,PREZZOVENDITA,STATUS"));
    QueryAux3.sql().add(QStringLiteral("FROM ANAMAG"));
    // There is no ORDER BY, so if several articles share the same CODICE2, the one used is
    // whichever row the database returns first.
    QueryAux3.sql().add(QStringLiteral("WHERE (CODICE2=") + SqlTestoQuotato(Articolo.Codice2) + QStringLiteral(")"));
    QueryAux3.open();
    if (QueryAux3.isEmpty()) {
        QueryAux3.close();
        if (ValoreTabX(QStringLiteral("ControlloTestoDoc1"), false) == QLatin1String("1")) Messaggio = MsgInesistente;
        return false;
    }
    QueryAux3.first();
    auto f = [this](const char* n) { return QueryAux3.fieldByName(QString::fromLatin1(n)); };
    // Unlike DecodificaArticolo, a blocked article is refused with its own message, whatever
    // ControlloTestoDoc1 holds, and Codice stays empty.
    if (f("STATUS")->asString() == QLatin1String("1")) {
        QueryAux3.close();
        Messaggio = QStringLiteral("Articolo bloccato");
        return false;
    }
    Articolo.Codice = f("CODICE")->asString();
    Articolo.Estensione = f("ESTENSIONE")->asString();
    DescrizioneEPrezzi(Articolo, QueryAux3);
    QueryAux3.close();
    return true;
}

// ---------------------------------------------------------------------------
// Line amounts
// ---------------------------------------------------------------------------

double TDataModuleDocF::ScontoComposto(double Sconto1, double Sconto2, double Sconto3)
{
    // Chains the discounts, each one applied to what the previous ones left. Example: 10, 20 and 5
    // give 10 + 90*20/100 = 28, then 28 + 72*5/100 = 31.6, so a total of 31.6% rather than 35%.
    double S = Sconto1;
    for (double Sn : {Sconto2, Sconto3}) {
        const double t = S + (100 - S) * Sn / 100;
        if (!std::isfinite(t)) break;   // keeps the value reached
        S = t;
    }
    return S;
}

double TDataModuleDocF::ImportoRiga(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3)
{
    // A price times quantity that overflows to infinity, or is NaN, is taken as a gross of zero,
    // so the line amount becomes 0 rather than infinity.
    double Lordo = Prezzo * Quantita;
    if (!std::isfinite(Lordo)) Lordo = 0;
    const double S = ScontoComposto(Sconto1, Sconto2, Sconto3);
    // The net is the gross less the compound percentage, rounded to MagF->Decimali. Example: price
    // 12.50, quantity 4 and discounts 10, 20 and 5 give a gross of 50 and S = 31.6, so 50 - 15.8 =
    // 34.20.
    return ArrotondaDecimali(MagF->Decimali, Lordo - Lordo * S / 100);
}

// All seven ImportoRiga* variants delegate to the same computation with the same arguments. In
// this file CalcolaImportoRiga is the only caller, and it uses the two DDT variants.
double TDataModuleDocF::ImportoRigaDDT(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaDDTCar(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaFatture(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaFattureCar(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaOrdF(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaOrdC(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}
double TDataModuleDocF::ImportoRigaCorrisp(double P, double Q, double S1, double S2, double S3)
{
    return ImportoRiga(P, Q, S1, S2, S3);
}

// Recomputes IMPORTO of the current line from its price, quantity and three discounts. Carico
// picks the loading variant, but both variants give the same value.
void TDataModuleDocF::CalcolaImportoRiga(bool Carico, fw::DataSet& Righe)
{
    auto v = [&Righe](const char* n) { return Righe.fieldByName(QString::fromLatin1(n))->asFloat(); };
    const double P = v("PREZZOUNITARIO"), Q = v("QUANTITAINCIFRE");
    const double S1 = v("SCONTO"), S2 = v("SCONTO2"), S3 = v("SCONTO3");
    const double Importo = Carico ? ImportoRigaDDTCar(P, Q, S1, S2, S3) : ImportoRigaDDT(P, Q, S1, S2, S3);
    // The record is put into edit only after all the values have been read, just before IMPORTO is
    // written.
    InModifica(Righe);
    Righe.fieldByName(QStringLiteral("IMPORTO"))->setAsFloat(Importo);
}

// ---------------------------------------------------------------------------
// A line from an article
// ---------------------------------------------------------------------------

bool TDataModuleDocF::AgganciaArticolo(const QString& Codice, const QString& Estensione, const QString& Ciclo,
                                       const QString& Cliente, const QString& Data, bool Carico, fw::DataSet& Righe,
                                       QLineEdit* EditCodice, const QString& CodIvaDefault,
                                       const QString& AgenteDocumento)
{
    // An empty code, or a code editor that is read-only, leaves the line untouched and still
    // counts as success.
    if (Codice.isEmpty() || (EditCodice && EditCodice->isReadOnly())) return true;

    TArticolo Articolo;
    Articolo.Codice = Codice;
    Articolo.Estensione = Estensione;
    QString Messaggio;
    // The code fields are cleared only when a message was produced, that is when
    // ControlloTestoDoc1 is "1". Otherwise the unknown code stays on the line, but false is still
    // returned.
    if (!DecodificaArticolo(Articolo, Messaggio)) {
        if (!Messaggio.isEmpty()) {
            fw::ui::Messages::show(Messaggio, QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok);
            InModifica(Righe);
            Righe.fieldByName(QStringLiteral("CODICEARTICOLO"))->clear();
            Righe.fieldByName(QStringLiteral("ESTENSIONECODICE"))->clear();
        }
        return false;
    }

    auto f = [&Righe](const char* n) { return Righe.fieldByName(QString::fromLatin1(n)); };
    // Ciclo "F" is treated as purchasing: it takes the article's net purchase price, writes no
    // discounts and skips MagF->PrezzoArticolo. Any other cycle passes Articolo to PrezzoArticolo
    // with the customer, the date, the line quantity and the line's agent, or the document's agent
    // when the line has none.
    const bool Acquisto = Ciclo == QLatin1String("F");
    if (!Acquisto) {
        const QString AgenteRiga = f("AGENTE")->asString();
        MagF->PrezzoArticolo(Cliente, Data, f("QUANTITAINCIFRE")->asString(),
                             AgenteRiga.isEmpty() ? AgenteDocumento : AgenteRiga, Articolo);
    }

    InModifica(Righe);
    f("DESCRIZIONE")->setAsString(Articolo.Descrizione1);
    f("UDM")->setAsString(Articolo.Udm);
    // With Qta1Auto set to "1" the quantity becomes 1 after the price look-up, so the look-up
    // above was given the quantity the line held before.
    if (PTabX->GetV(QStringLiteral("Qta1Auto")) == QLatin1String("1")) f("QUANTITAINCIFRE")->setAsFloat(1);

    if (Acquisto) {
        f("PREZZOUNITARIO")->setAsFloat(double(Articolo.PrezzoAcquistoNetto));
    } else {
        f("PREZZOUNITARIO")->setAsFloat(double(Articolo.PrezzoVendita));
        f("SCONTO")->setAsFloat(double(Articolo.Sconto1));
        f("SCONTO2")->setAsFloat(double(Articolo.Sconto2));
        f("SCONTO3")->setAsFloat(double(Articolo.Sconto3));
    }
    // A VAT code given for the document takes the place of the article's own code.
    if (!CodIvaDefault.isEmpty())
        f("CODIVA")->setAsString(CodIvaDefault);
    else
        f("CODIVA")->setAsInteger(Articolo.CodIva);

    // Only for cycle "C". A commission of 0.01 or less leaves PERCPROVVIGIONE unchanged. The agent
    // is filled in only when the line has none, the record is in edit or insert, and the dataset's
    // tag is 1.
    if (Ciclo == QLatin1String("C")) {
        if (Articolo.Provvigione > 0.01L) f("PERCPROVVIGIONE")->setAsFloat(double(Articolo.Provvigione));
        if (f("AGENTE")->asString().isEmpty() && Modifica(Righe) && Righe.tag == 1)
            f("AGENTE")->setAsString(AgenteDocumento);
    }
    // The amount is recomputed last, from the price, discounts and quantity just written.
    CalcolaImportoRiga(Carico, Righe);
    return true;
}

// Creates a new ANAMAG row from the given codes, description and classifications, with its
// creation and last-change dates both set to today. Each value follows the order of the column
// list: ID, CODICE, then the nine values of the loop, from ESTENSIONE to CLASSIFICAZIONE5.
bool TDataModuleDocF::CodificaInAnaMAg(const QString& Codice, const QString& Codice2, const QString& Codice3,
                                       const QString& Estensione, const QString& Descrizione,
                                       const QString& Classificazione1, const QString& Classificazione2,
                                       const QString& Classificazione3, const QString& Classificazione4,
                                       const QString& Classificazione5)
{
    // The new row's ID comes from the IDANAMAGCOUNTER generator through PTabX.
    const QString ID = PTabX->ValoreGeneratore(QStringLiteral("IDANAMAGCOUNTER"));
    const QString Oggi = SqlData(fw::platform::Clock::today());

    QueryAux1.close();
    QueryAux1.sql().clear();
    auto add = [this](const QString& s) { QueryAux1.sql().add(s); };
    add(QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,CODICE2,CODICE3,"));
    add(QStringLiteral("DESCRIZIONE1,"));
    add(QStringLiteral("CLASSIFICAZIONE1,CLASSIFICAZIONE2,CLASSIFICAZIONE3,"));
    add(QStringLiteral("CLASSIFICAZIONE4,CLASSIFICAZIONE5,"));
    add(QStringLiteral("DATACREAZIONE,DATAULTIMAMODIFICA) VALUES("));
    add(SqlTestoQuotato(ID) + QStringLiteral(","));
    add(SqlTestoQuotato(Codice) + QStringLiteral(","));
    // Every one of these values is followed by a comma, because the two dates close the list.
    for (const QString* v : {&Estensione, &Codice2, &Codice3, &Descrizione, &Classificazione1, &Classificazione2,
                             &Classificazione3, &Classificazione4, &Classificazione5})
        add(SqlTestoQuotato(*v) + QStringLiteral(","));
    add(Oggi + QStringLiteral(","));
    add(Oggi + QStringLiteral(")"));
    // On success the work is committed with commitRetaining, which keeps PTabX's transaction open
    // for later statements. On failure the user is warned and false is returned.
    if (EseguiOSalva(QueryAux1)) {
        PTabX->IBTransaction1->commitRetaining();
        return true;
    }
    fw::ui::Messages::show(QStringLiteral("Errore nella codifica dell'articolo nell'anagrafica di magazzino"),
                           QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok);
    return false;
}

// ---------------------------------------------------------------------------
// Customisation entry points
// ---------------------------------------------------------------------------

void TDataModuleDocF::PersonalizzazioneNonTrovata()
{
    // The warning always names DecodificaCodiceArticolo, whichever entry point called it.
    fw::ui::Messages::show(QStringLiteral("Attenzione: personalizzazione DecodificaCodiceArticolo non trovata"),
                           QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok);
}

// Only the model "ZELT2012" has customised versions of the entry points below; any other model
// takes the fallback.
bool TDataModuleDocF::Zelt() const { return ModelloPersonalizzazioni == QLatin1String("ZELT2012"); }

QString TDataModuleDocF::DecodificaCodiceArticolo(const QString& Barcode)
{
    // Without a customisation the user is warned and the barcode comes back unchanged, so the
    // caller uses the raw barcode as the code, description or classification. The other
    // Decodifica* entry points follow the same rule.
    if (Zelt()) return DecodificaCodiceArticoloZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaCodiceArticolo2(const QString& Barcode)
{
    if (Zelt()) return DecodificaCodiceArticolo2ZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaDescrizione(const QString& Barcode)
{
    if (Zelt()) return DecodificaDescrizioneZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaClassificazione1(const QString& Barcode)
{
    if (Zelt()) return DecodificaClassificazione1ZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaClassificazione2(const QString& Barcode)
{
    if (Zelt()) return DecodificaClassificazione2ZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaClassificazione3(const QString& Barcode, const QString& Classificazione2)
{
    if (Zelt()) return DecodificaClassificazione3ZELT(Barcode, Classificazione2);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaClassificazione4(const QString& Barcode, const QString& Classificazione3,
                                                    const QString& Classificazione2)
{
    if (Zelt()) return DecodificaClassificazione4ZELT(Barcode, Classificazione3, Classificazione2);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
QString TDataModuleDocF::DecodificaClassificazione5(const QString& Barcode)
{
    if (Zelt()) return DecodificaClassificazione5ZELT(Barcode);
    PersonalizzazioneNonTrovata();
    return Barcode;
}
bool TDataModuleDocF::BarcodeCodiceArtSeriale(const QString& Barcode, const QString& Ciclo, const QString& Cliente,
                                              const QString& Data, QString& UltimoBarcode, bool Carico,
                                              fw::DataSet& Righe, bool& InModifica, bool& NuovaRiga,
                                              QLineEdit* EditCodice)
{
    // Unlike the Decodifica* entry points, the fallback returns false, and UltimoBarcode,
    // InModifica, NuovaRiga and the line are left as they were.
    if (Zelt())
        return BarcodeCodiceArtSerialeZELT(Barcode, Ciclo, Cliente, Data, UltimoBarcode, Carico, Righe, InModifica,
                                           NuovaRiga, EditCodice);
    PersonalizzazioneNonTrovata();
    return false;
}
