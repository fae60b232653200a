// Amounts beyond 15 significant digits: the answer view, its "So&mma", the
// text print tables and the text export all show the figure of a NUMERIC
// value from its own digits, and totals are added on those digits; a DOUBLE
// keeps its 15 significant digits everywhere.
#include "ProvaStampa.h"
#include "querytool/dialogs/Somma.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/export/EsportaTesto.h"
#include "querytool/print/GenTabSt.h"
#include "fw/db/Query.h"
#include <QFile>

namespace {

using querytest::TestoStampa;

constexpr int Larghezza = 26;

struct CasoCifre {
    const char* nome;
    const char* tipo;          // SQL type of N
    QStringList valori;        // SQL literals, one row each
    int cifra;                 // display digit of N (0 as stored, 1 amount, 2 whole number)
    QStringList righe;         // the figure of each row, as the view shows it
    QString totale;            // the printed total
    QString somma;             // the view's "So&mma" (an amount)
};

QList<CasoCifre> casi()
{
    return {
        {"NUMERIC(18,4) rounded on its digits", "NUMERIC(18,4)", {"123456789012.3449"}, 1,
         {"123.456.789.012,34"}, "123.456.789.012,34", "123.456.789.012,34"},
        {"NUMERIC(18,2) at its largest", "NUMERIC(18,2)", {"9999999999999999.99"}, 1,
         {"9.999.999.999.999.999,99"}, "9.999.999.999.999.999,99", "9.999.999.999.999.999,99"},
        {"NUMERIC(18,2) of 16 digits", "NUMERIC(18,2)", {"12345678901234.56"}, 1,
         {"12.345.678.901.234,56"}, "12.345.678.901.234,56", "12.345.678.901.234,56"},
        {"whole number of a NUMERIC(18,4)", "NUMERIC(18,4)", {"1234567890123.4999"}, 2,
         {"1.234.567.890.123"}, "1.234.567.890.123", "1.234.567.890.123,50"},
        {"a half cent beyond 15 digits", "NUMERIC(18,4)", {"12345678901234.5650"}, 1,
         {"12.345.678.901.234,57"}, "12.345.678.901.234,57", "12.345.678.901.234,57"},
        {"a half cent away from zero", "NUMERIC(18,4)", {"-123456789012.3450"}, 1,
         {"-123.456.789.012,35"}, "-123.456.789.012,35", "-123.456.789.012,35"},
        {"a total added on its digits", "NUMERIC(18,4)", {"12345678901234.5649", "0.0001"}, 1,
         {"12.345.678.901.234,56", "0,00"}, "12.345.678.901.234,57", "12.345.678.901.234,57"},
        {"as stored, the total with every decimal", "NUMERIC(18,4)", {"12345678901234.5650", "1"}, 0,
         {"12345678901234,5650", "1,0000"}, "12.345.678.901.235,5650", "12.345.678.901.235,57"},
        {"DOUBLE keeps 15 significant digits", "DOUBLE PRECISION", {"12345678901234.565"}, 1,
         {"12.345.678.901.234,60"}, "12.345.678.901.234,60", "12.345.678.901.234,60"},
    };
}

class CifreEsatte : public TestoStampa {
protected:
    // The values as the answer of a table of their own (the n-th case's).
    std::unique_ptr<fw::Query> risposta(const CasoCifre& k, int n)
    {
        if (tr->active()) tr->commit();   // a new snapshot, which sees the new table
        const QString tabella = QStringLiteral("CIFRE%1").arg(n);
        esegui(QStringLiteral("RECREATE TABLE %1 (ORDINE INTEGER, N %2)").arg(tabella, QLatin1String(k.tipo)));
        for (int i = 0; i < k.valori.size(); ++i)
            esegui(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(tabella).arg(i).arg(k.valori[i]));
        auto q = std::make_unique<fw::Query>(db.get(), tr.get());
        q->sql().setText(QStringLiteral("SELECT N FROM %1 ORDER BY ORDINE").arg(tabella));
        q->open();
        return q;
    }
    // A figure in its column: right-aligned when shown by the display digit.
    static QString cella(const CasoCifre& k, const QString& testo)
    {
        return k.cifra == 0 ? testo.leftJustified(Larghezza) : testo.rightJustified(Larghezza);
    }
};

TEST_F(CifreEsatte, VistaStampaTestoEdEsportazione)
{
    int n = 0;
    for (const CasoCifre& k : casi()) {
        SCOPED_TRACE(k.nome);
        auto q = risposta(k, ++n);

        // The answer view, row by row, and its sum.
        QStringList vista;
        for (q->first(); !q->eof(); q->next()) vista << TIBFQuerForm::TestoCifre(*q->field(0), q->field(0)->value(), k.cifra);
        EXPECT_EQ(vista, k.righe);
        TSommaForm somma(nullptr, QStringLiteral("DITTA1"), QString(), QString(), *q);
        EXPECT_EQ(somma.ButtonCalcolaSommaClick(), k.somma);

        // The text print tables: each row, the dash line and the total.
        TOpzioniTesto o;
        o.NumeraPagine = false;
        o.ControlloSuTotali = [](int) { return true; };
        o.TipoRaggruppamento = [&](int) { return k.cifra; };
        auto tab = GeneraTabelleTesto(*q, {{0, Larghezza}}, cartella->file(QStringLiteral("lavoro")),
                                      QStringLiteral("DITTA1"), QStringLiteral("Titolo"), QStringLiteral("Note"), o);
        ASSERT_TRUE(tab);
        QStringList stampate;
        {
            fw::Query r(&tab->RigheT.database(), &tab->RigheT.transaction());
            r.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
            r.open();
            for (; !r.eof(); r.next()) stampate << r.field(0)->asString();
            r.close();
        }
        QStringList attese;
        for (const QString& t : k.righe) attese << QLatin1Char('|') + cella(k, t) + QLatin1Char('|');
        attese << QString(Larghezza + 2, QLatin1Char('-')) << QLatin1Char('|') + cella(k, k.totale) + QLatin1Char('|');
        EXPECT_EQ(stampate.mid(5, attese.size()), attese);
        tab.reset();

        // The text export, read back (a figure by its display digit).
        if (k.cifra == 0) continue;
        OpzioniEsportaTesto e;
        e.raggruppamento = [&](int) { return k.cifra; };
        e.colonne = {{0, Larghezza}};
        const QString file = cartella->file(QStringLiteral("CIFRE.TXT"));
        QString errore;
        ASSERT_TRUE(EsportaRispostaTesto(*q, file, e, &errore)) << errore.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList esportate = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList righe;
        for (const QString& t : k.righe) righe << cella(k, t) + QLatin1Char(';');
        EXPECT_EQ(esportate.mid(1), righe);
    }
}

} // namespace
