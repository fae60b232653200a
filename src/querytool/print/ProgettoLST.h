#pragma once
// List projects written for the list print engine: the advanced project (one
// table column per shown answer column, totals line, page number, title and
// notes) and the simple project (one text column of prepared lines).
// The files are Windows-1252 text with CR LF line ends; expressions are
// enclosed in the character ¨.
#include "fw/data/Field.h"
#include <QList>
#include <QString>
#include <QStringList>

// One column of the answer or of its grid, as the writer needs it.
struct LstColonna {
    QString nome;                         // field name
    fw::FieldType tipo = fw::FieldType::String;
    int larghezza = 0;                    // display width in characters
    bool visibile = true;
    int raggruppamento = 0;               // grouping type: 0 none, 1 amount, 2 integer
    bool totali = false;                  // the totals line shows this column
};

struct LstFont {
    QString nome = QStringLiteral("Arial");
    int punti = 10;
    quint32 colore = 0;                   // low byte red, then green, then blue
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false;
};

struct LstProgettoAvanzato {
    // The printed columns: the answer view's shown columns in the order it
    // shows them. Data, totals and headings are all written from this one
    // list, so a heading always stands over its own values.
    QList<LstColonna> colonne;
    bool orizzontale = false;             // landscape
    LstFont font;
    bool righeMemo = false;               // memo columns may grow
    bool numeraPagine = true;
    bool vistaUnRecord = false;           // the one-row view is shown: no totals line
};

// The expression of a column in the detail ("DETTAGLI") or totals ("TOTALI") line.
QString FormattazioneCampoReportLSTAvanzato(const LstColonna& campo, const QString& tipo);

QStringList RigheFileLSTAvanzato(const LstProgettoAvanzato& progetto);
QStringList RigheFileLSTStandard(const LstFont& font);

// Write the project whole (its folder made when missing) through a side file
// renamed into place, so a failure never leaves a partial project. False and
// a reason in errore when it cannot be written.
bool CreaFileLSTAvanzato(const QString& nomeFile, const LstProgettoAvanzato& progetto, QString* errore = nullptr);
bool CreaFileLSTStandard(const QString& nomeFile, const LstFont& font, QString* errore = nullptr);
