// Numbering and header rows of the seven document kinds.
#include "business/DMDocF.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/ui/Messages.h"

namespace {

// The index is an int of Tipo, so this order must follow the enum DDT, DDTCar, Fattura,
// FatturaCar, OrdF, OrdC, Corrisp.
const char* TabellaDi(int t)
{
    static const char* const t_[] = {"DDT", "DDTCAR", "FATTURE", "FATTURECAR", "ORDF", "ORDC", "CORRISP"};
    return t_[t];
}

// Counter generators, in the same Tipo order as TabellaDi.
const char* GeneratoreDi(int t)
{
    static const char* const g[] = {"IDDDTCOUNTER",  "IDDDTCARCOUNTER", "IDFATTURECOUNTER", "IDFATTURECARCOUNTER",
                                    "IDORDFCOUNTER", "IDORDCCOUNTER",   "IDCORRISPCOUNTER"};
    return g[t];
}

const QString MsgInserimento = QStringLiteral("Errore interno: impossibile inserire un nuovo record");

} // namespace

// Builds the next number as a zero-padded counter plus a suffix. Example: with 4 digits, an empty
// suffix and a previous "0012/A", the leading "0012" becomes 13, is padded to "0013" and keeps
// "/A", giving "0013/A". With suffix "B" and no document yet in the year, the result is "0001B".
QString TDataModuleDocF::NumeroDocumento(Tipo t, const QString& Linea, const QDate& Data)
{
    const bool Carico = t == Tipo::DDTCar;
    QString Result;

    // Restarting the transaction before each read lets it see numbers committed since the previous
    // read.
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux3.close();
    QueryAux3.sql().clear();
    QueryAux3.sql().add(QStringLiteral("SELECT NCIFRENUMDOC,ESTENSIONENUMERAZIONE FROM LINEE"));
    QueryAux3.sql().add(QStringLiteral("WHERE NOME=") + SqlTestoQuotato(Linea, SqlVuoto::TestoVuoto));
    QueryAux3.open();
    QString Suffisso;
    // Four digits is used when the line has no LINEE row or NCIFRENUMDOC is empty.
    int Cifre = 4;
    if (!QueryAux3.isEmpty()) {
        QueryAux3.first();
        Suffisso = QueryAux3.fieldByName(QStringLiteral("ESTENSIONENUMERAZIONE"))->asString();
        const QString c = QueryAux3.fieldByName(QStringLiteral("NCIFRENUMDOC"))->asString();
        if (!c.isEmpty()) Cifre = TestoInIntero(c);
    }
    QueryAux3.close();

    // Only DDTCar may have fewer than four digits. With zero digits it returns "1" plus the suffix
    // without reading earlier documents.
    if (!Carico && Cifre < 4) Cifre = 4;
    if (Carico && Cifre == 0) return QStringLiteral("1") + Suffisso;

    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux3.sql().clear();
    QueryAux3.sql().add(QStringLiteral("SELECT NDOCUMENTO FROM ") + QString::fromLatin1(TabellaDi(int(t))));
    QueryAux3.sql().add(QStringLiteral("WHERE (LINEA=") +
                            SqlTestoQuotato(Linea, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    // The bounds are month/day/year literals covering the whole calendar year of Data.
    QueryAux3.sql().add(QStringLiteral("AND(DATADOCUMENTO>='") + Data.toString(QStringLiteral("01/01/yyyy")) +
                        QStringLiteral("')"));
    QueryAux3.sql().add(QStringLiteral("AND (DATADOCUMENTO<='") + Data.toString(QStringLiteral("12/31/yyyy")) +
                        QStringLiteral("')"));
    // The first row is the greatest number compared as text. This matches numeric order while the
    // stored numbers share the same zero-padded width.
    QueryAux3.sql().add(QStringLiteral("ORDER BY NDOCUMENTO DESC"));
    QueryAux3.open();
    const bool ConRiga = !QueryAux3.isEmpty();
    QString Precedente;
    if (ConRiga) {
        QueryAux3.first();
        Precedente = QueryAux3.field(0)->asString();
    }
    QueryAux3.close();

    const int n = qMax(0, Cifre);
    // Only the leading n characters are parsed as the previous counter. Text that is not a number
    // there raises EConversioneNumero from TestoInIntero.
    const QString Contatore = ConRiga ? QString::number(TestoInIntero(Precedente.left(n)) + 1) : QStringLiteral("1");
    // A counter longer than Cifre gets no padding: 9999 plus one with four digits gives "10000".
    if (Cifre > Contatore.size()) Result = QString(Cifre - Contatore.size(), QLatin1Char('0'));
    Result += Contatore;
    // Without a line suffix, the previous number's tail after the digits is carried over.
    // Otherwise the line suffix replaces it.
    if (ConRiga && Suffisso.isEmpty())
        Result += Precedente.mid(n);
    else
        Result += Suffisso;
    // The result is cut to at most 12 characters.
    if (Result.size() > 12) Result.truncate(12);
    return Result;
}

QString TDataModuleDocF::NumeroDocumentoDDT(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::DDT, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoDDTCar(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::DDTCar, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoFatture(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::Fattura, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoFattureCar(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::FatturaCar, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoOrdF(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::OrdF, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoOrdC(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::OrdC, Linea, Data);
}
QString TDataModuleDocF::NumeroDocumentoCorrisp(const QString& Linea, const QDate& Data)
{
    return NumeroDocumento(Tipo::Corrisp, Linea, Data);
}

bool TDataModuleDocF::InserisciTestata(Tipo t, QString& ID, const QString& Linea, const QDate& Data,
                                       const QString& TipoDocumento, const QString* NDocumentoDato)
{
    // The ID is drawn from the generator first, so it is consumed even when the insert later
    // fails.
    ID = PTabX->ValoreGeneratore(QString::fromLatin1(GeneratoreDi(int(t))));

    QString Numero;
    // A given number is used as is. A DDT whose parameter NumDocDDT is "1" gets no computed number
    // and Numero stays empty; every other kind is numbered here.
    if (NDocumentoDato)
        Numero = *NDocumentoDato;
    else if (!(t == Tipo::DDT && PTabX->GetV(QStringLiteral("NumDocDDT")) == QLatin1String("1")))
        Numero = NumeroDocumento(t, Linea, Data);

    const QString Tabella = QString::fromLatin1(TabellaDi(int(t)));
    const bool Fattura = t == Tipo::Fattura || t == Tipo::FatturaCar;
    const bool Ordine = t == Tipo::OrdF || t == Tipo::OrdC;
    const QString Zero = QStringLiteral("'0',");

    QueryAux1.close();
    QueryAux1.sql().clear();
    auto add = [this](const QString& s) { QueryAux1.sql().add(s); };
    add(QStringLiteral("INSERT INTO ") + Tabella + QStringLiteral(" (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,"));
    // The values added below must match these columns. Invoices get five '0' flags (PAGATO to
    // ACC), the others three, and DDT, DDTCar and Corrisp also get GENERARENOTEESENZIONE.
    if (Fattura) {
        add(QStringLiteral("PAGATO,STAMPATO,REGISTRATO,SCARICATO,ACC,TIPODOCUMENTO,"));
        add(QStringLiteral("OPERATORE) VALUES("));
    } else if (Ordine) {
        add(QStringLiteral("FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,OPERATORE) VALUES("));
    } else {
        add(QStringLiteral("FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,"));
        add(QStringLiteral("GENERARENOTEESENZIONE,OPERATORE) VALUES("));
    }
    add(SqlTestoQuotato(ID, SqlVuoto::TestoVuoto) + QStringLiteral(","));
    add(SqlTestoQuotato(Linea, SqlVuoto::TestoVuoto) + QStringLiteral(","));
    add(SqlData(Data) + QStringLiteral(","));
    add(SqlTestoQuotato(Numero) + QStringLiteral(","));
    for (int i = 0; i < (Fattura ? 5 : 3); ++i) add(Zero);
    add(SqlTestoQuotato(TipoDocumento) + QStringLiteral(","));
    // This is the zero for GENERARENOTEESENZIONE, which comes after TIPODOCUMENTO in the column
    // list.
    if (!Fattura && !Ordine) add(Zero);
    // OPERATORE receives the user number as quoted text and closes the VALUES list.
    add(QStringLiteral("'") + QString::number(PTabX->GetNumUser()) + QStringLiteral("')"));

    try {
        QueryAux1.execSQL();
        // commitRetaining keeps the form's transaction open for its other queries after the
        // commit.
        PTabX->IBTransaction1->commitRetaining();
        return true;
    } catch (const std::exception&) {
        // Only for a DDT is the failed statement saved to "Errore.sql" before the box is shown.
        if (t == Tipo::DDT) QueryAux1.sql().saveToFile(QStringLiteral("Errore.sql"));
        fw::ui::Messages::show(MsgInserimento, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

bool TDataModuleDocF::InserisciDDT(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::DDT, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciDDTCar(QString& ID, const QString& Linea, const QDate& Data,
                                      const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::DDTCar, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciFattura(QString& ID, const QString& Linea, const QDate& Data,
                                       const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::Fattura, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciFatturaCar(QString& ID, const QString& Linea, const QDate& Data,
                                          const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::FatturaCar, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciFatturaCarNum(QString& ID, const QString& NDocumento, const QDate& Data,
                                             const QString& Linea, const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::FatturaCar, ID, Linea, Data, TipoDocumento, &NDocumento);
}
bool TDataModuleDocF::InserisciOrdF(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::OrdF, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciOrdC(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::OrdC, ID, Linea, Data, TipoDocumento, nullptr);
}
bool TDataModuleDocF::InserisciCorrisp(QString& ID, const QString& Linea, const QDate& Data,
                                       const QString& TipoDocumento)
{
    return InserisciTestata(Tipo::Corrisp, ID, Linea, Data, TipoDocumento, nullptr);
}

// The transport values are not passed in: all four are written NULL.
bool TDataModuleDocF::AggiornaDatiTrasporto(const QString& Tabella, const QString& ID)
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("UPDATE ") + Tabella + QStringLiteral(" SET"));
    QueryAux1.sql().add(QStringLiteral("CAUSALETRASPORTO=NULL,"));
    QueryAux1.sql().add(QStringLiteral("TRASPORTOACURA=NULL,"));
    QueryAux1.sql().add(QStringLiteral("PORTO=NULL,"));
    QueryAux1.sql().add(QStringLiteral("LUOGODIPARTENZA=NULL"));
    QueryAux1.sql().add(QStringLiteral("WHERE ID=") + SqlTestoQuotato(ID, SqlVuoto::TestoVuoto));
    try {
        QueryAux1.execSQL();
        PTabX->IBTransaction1->commitRetaining();
        return true;
    } catch (const std::exception&) {
        // A failing rollback is ignored so that the box is still shown.
        try {
            PTabX->IBTransaction1->rollbackRetaining();
        } catch (const std::exception&) {
        }
        fw::ui::Messages::show(MsgInserimento, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

bool TDataModuleDocF::InserisciDDTDatiTrasporto(QString& ID, const QString& Linea, const QDate& Data,
                                                const QString& TipoDocumento)
{
    // The header is already committed when the transport update runs. If that update fails, the
    // row and ID remain and the result is false.
    if (!InserisciDDT(ID, Linea, Data, TipoDocumento)) return false;
    return AggiornaDatiTrasporto(QStringLiteral("DDT"), ID);
}

bool TDataModuleDocF::InserisciDDTCarDatiTrasporto(QString& ID, const QString& Linea, const QDate& Data,
                                                   const QString& TipoDocumento)
{
    if (!InserisciDDTCar(ID, Linea, Data, TipoDocumento)) return false;
    return AggiornaDatiTrasporto(QStringLiteral("DDTCAR"), ID);
}
