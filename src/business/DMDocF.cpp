/*
 * Sets up the documents data module by binding three auxiliary queries to the parameter form's
 * company database, creating the owned warehouse module, and loading each document kind's
 * last-used line, that line's default document type and the customisation settings. QueryAux1 and
 * QueryAux2 share the form's transaction, while QueryAux3 runs on the module's own Transazione2.
 * TABX values are read and written by name through shared helpers, in the TESTO column for plain
 * values and in MEMO for the M variants. The TABX methods use PTabX directly, so they need a
 * module built with a form.
 */
#include "business/DMDocF.h"
#include "foundation/TransazioneDitta.h"
#include "foundation/TabXContratto.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"

TDataModuleDocF::TDataModuleDocF(QObject* owner, TTabXForm* PTabX_) : QObject(owner), PTabX(PTabX_)
{
    if (PTabX) {
        // Transazione2 is prepared before QueryAux3 is bound to it below.
        PreparaTransazioneDitta(Transazione2, PTabX->IBDatabase1.get(), true);

        QueryAux1.setDatabase(PTabX->IBDatabase1.get());
        QueryAux1.setTransaction(PTabX->IBTransaction1.get());
        QueryAux2.setDatabase(PTabX->IBDatabase1.get());
        QueryAux2.setTransaction(PTabX->IBTransaction1.get());
        QueryAux3.setDatabase(PTabX->IBDatabase1.get());
        // QueryAux3 runs on the private transaction, so restarting it never touches the form's
        // transaction used by the other two queries.
        QueryAux3.setTransaction(&Transazione2);
    }

    // Owned here, not through the QObject tree.
    MagF = std::make_unique<TDataModuleMagF>(nullptr, PTabX);
    // MagF is built even without a form, so Valido always reflects the warehouse module. With no
    // form the constructor stops here, and every line and setting field keeps its empty or false
    // default.
    Valido = MagF->Valido;
    if (!PTabX) return;

    struct UltimaLinea {
        const char* parametro;
        QString* linea;
        QString* tipo;
    };
    // Each entry pairs a parameter name with the field receiving the line and the field receiving
    // that line's default document type.
    const UltimaLinea righe[] = {
        {"UltimaLineaDDT", &UltimaLineaDDT, &TipoDocDefaultDDT},
        {"UltimaLineaDDTCar", &UltimaLineaDDTCar, &TipoDocDefaultDDTCar},
        {"UltimaLineaFT", &UltimaLineaFT, &TipoDocDefaultFT},
        {"UltimaLineaFTCar", &UltimaLineaFTCar, &TipoDocDefaultFTCar},
        {"UltimaLineaORDF", &UltimaLineaORDF, &TipoDocDefaultORDF},
        {"UltimaLineaORDC", &UltimaLineaORDC, &TipoDocDefaultORDC},
        {"UltimaLineaCorrisp", &UltimaLineaCorrisp, &TipoDocDefaultCorrisp},
    };
    for (const UltimaLinea& r : righe) {
        // A line that comes back empty gives an empty default type without any query.
        PTabX->CaricaParametro(QString::fromLatin1(r.parametro), *r.linea);
        *r.tipo = TipoDocDefaultLinea(*r.linea);
    }

    ModelloPersonalizzazioni = ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), false);
    // A flag is on only for the exact text "1"; any other value, including an empty one, leaves it
    // false.
    AbilitaSegnEcc = ValoreTabX(QStringLiteral("AbilitaSegnEcc"), false) == QLatin1String("1");
    AbilitaTagSpecialiDistinte = ValoreTabX(QStringLiteral("AbilitaTagSpecialiDistinte"), false) == QLatin1String("1");
    DescrStdArticoliComposti = ValoreTabX(QStringLiteral("DescrStdArticoliComposti"), false);
    CodCompNulloInDistinta = ValoreTabX(QStringLiteral("CodCompNulloInDistinta"), false);
    EstCompNulloInDistinta = ValoreTabX(QStringLiteral("EstCompNulloInDistinta"), false);
}

TDataModuleDocF::~TDataModuleDocF()
{
    // The queries are closed before MagF is released. Transazione2, declared first, is destroyed
    // after them.
    QueryAux1.close();
    QueryAux2.close();
    QueryAux3.close();
    MagF.reset();
}

QString TDataModuleDocF::TipoDocDefaultLinea(const QString& Linea)
{
    if (Linea.isEmpty()) return QString();
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT TIPODOCDEF FROM LINEE"));
    QueryAux1.sql().add(QStringLiteral("WHERE NOME=") + SqlTestoQuotato(Linea, SqlVuoto::TestoVuoto));
    QueryAux1.open();
    // No LINEE row with that name gives an empty type.
    if (QueryAux1.isEmpty()) return QString();
    QueryAux1.first();
    return QueryAux1.field(0)->asString();
}

// ---------------------------------------------------------------------------
// TABX by name
// ---------------------------------------------------------------------------

QString TDataModuleDocF::ValoreTabXColonna(const QString& Colonna, const QString& Nome, bool PerUtente)
{
    // Reads through QueryAux1 and passes along the user number from the parameter form.
    return LeggiValoreTabX(QueryAux1, Colonna, Nome, PerUtente, PTabX->GetNumUser());
}

bool TDataModuleDocF::SettaValoreTabXColonna(const QString& Colonna, const QString& Nome, const QString& Valore,
                                              bool PerUtente)
{
    // Writes through QueryAux1 within the parameter form's IBTransaction1.
    return ScriviValoreTabX(QueryAux1, *PTabX->IBTransaction1, Colonna, Nome, Valore, PerUtente, PTabX->GetNumUser());
}

QString TDataModuleDocF::ValoreTabX(const QString& Nome, bool PerUtente)
{
    return ValoreTabXColonna(QStringLiteral("TESTO"), Nome, PerUtente);
}

bool TDataModuleDocF::SettaValoreTabX(const QString& Nome, const QString& Valore, bool PerUtente)
{
    return SettaValoreTabXColonna(QStringLiteral("TESTO"), Nome, Valore, PerUtente);
}

QString TDataModuleDocF::ValoreMTabX(const QString& Nome, bool PerUtente)
{
    return ValoreTabXColonna(QStringLiteral("MEMO"), Nome, PerUtente);
}

bool TDataModuleDocF::SettaValoreMTabX(const QString& Nome, const QString& Valore, bool PerUtente)
{
    return SettaValoreTabXColonna(QStringLiteral("MEMO"), Nome, Valore, PerUtente);
}
