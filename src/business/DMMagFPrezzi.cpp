// Prices: the customer price through the stored procedures, the dated price
// lists of LISTSCDTNET, the sale and public price histories kept in them,
// the re-pricing of ANAMAG and articles created from the supplier price list.
#include "business/DMMagF.h"
#include "business/ModuliComuni.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Clock.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include <cmath>

namespace {

// A number in a statement: general format, decimal point, between apostrophes.
QString N(double v)
{
    if (!std::isfinite(v)) v = 0;
    return QLatin1Char('\'') + SqlNumero(v) + QLatin1Char('\'');
}

// A number typed as text, decimal comma turned to point, between apostrophes.
QString NT(const QString& v)
{
    QString t = v.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return SqlTestoQuotato(t);
}

QString TestoData(const QDate& d) { return fw::FormatSettings::current().dateToStr(d); }

void Errore(const QString& Testo)
{
    fw::ui::Messages::show(Testo, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
}

double Campo(fw::Query& q, const char* n)
{
    fw::Field* f = q.findField(QString::fromLatin1(n));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

} // namespace

double TDataModuleMagF::ApplicaSconto(double Valore, double Sconto)
{
    return Sconto > 0 ? Valore * (100 - Sconto) / 100 : Valore;
}

// ---------------------------------------------------------------------------
// Customer price
// ---------------------------------------------------------------------------

bool TDataModuleMagF::PrezzoArticolo(const QString& Cliente, const QString& Data, const QString& Quantita,
                                     const QString& Agente, TArticolo& Articolo)
{
    bool ok = ValoreTabX(QStringLiteral("DocAbilitaFasce"), false) == QLatin1String("1") && !Cliente.isEmpty();
    double Qta = 1.0;
    if (!Quantita.isEmpty() && Quantita != QLatin1String("0")) Qta = TestoInNumero(Quantita);
    if (!ok) return false;

    QString Fascia = QStringLiteral("0");
    QString Intestatario;
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT TIPOPREZZO,INTESTATARIOFATTURA FROM CLIENTI"));
    QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(Cliente));
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        Intestatario = QueryAux1.fieldByName(QStringLiteral("INTESTATARIOFATTURA"))->asString();
        const QString t = QueryAux1.fieldByName(QStringLiteral("TIPOPREZZO"))->asString();
        if (!t.isEmpty()) Fascia = t;
    }
    QueryAux1.close();
    if (Fascia == QLatin1String("0") && !Intestatario.isEmpty()) {
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT TIPOPREZZO FROM CLIENTI"));
        QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(Intestatario));
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) {
            QueryAux1.first();
            const QString t = QueryAux1.field(0)->asString();
            if (!t.isEmpty()) Fascia = t;
        }
        QueryAux1.close();
    }

    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT *"));
    QueryAux1.sql().add(QStringLiteral("FROM RDB$PROCEDURES"));
    QueryAux1.sql().add(QStringLiteral("WHERE RDB$PROCEDURE_NAME='TROVAPREZZICONSCONTIAGE'"));
    QueryAux1.open();
    const bool ConAgente = !QueryAux1.isEmpty();
    QueryAux1.close();

    Transazione2.setActive(false);
    Transazione2.setActive(true);
    StoProc1.setStoredProcName(ConAgente ? QStringLiteral("TROVAPREZZICONSCONTIAGE")
                                         : QStringLiteral("TROVAPREZZICONSCONTI"));
    StoProc1.paramByName(QStringLiteral("FASCIA")).setAsString(Fascia);
    StoProc1.paramByName(QStringLiteral("ARTICOLO")).setAsString(Articolo.Codice);
    StoProc1.paramByName(QStringLiteral("ESTENSIONE"))
        .setAsString(Articolo.Estensione.isEmpty() ? QStringLiteral("0") : Articolo.Estensione);
    StoProc1.paramByName(QStringLiteral("QUANTITA")).setAsFloat(Qta);
    StoProc1.paramByName(QStringLiteral("DATA")).setAsString(Data);
    if (ConAgente) {
        if (Agente.isEmpty())
            StoProc1.paramByName(QStringLiteral("AGENTE")).setAsInteger(-1);
        else
            StoProc1.paramByName(QStringLiteral("AGENTE")).setAsString(Agente);
    }
    StoProc1.execProc();
    auto u = [this](const char* n) {
        return static_cast<long double>(StoProc1.paramByName(QString::fromLatin1(n)).asFloat());
    };
    Articolo.PrezzoVendita = u("PREZZONETTO");
    Articolo.Sconto1 = u("SCONTOUNO");
    Articolo.Sconto2 = u("SCONTODUE");
    Articolo.Sconto3 = u("SCONTOTRE");
    Articolo.Provvigione = u("PROVVIGIONE");
    return true;
}
