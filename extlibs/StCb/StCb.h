#pragma once
// Internals of the print library shared by its files.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace stcb {

// The tagged parameter text: "<DGXForm>" + "<Tag>value</Tag>"... + "</DGXForm>".
struct Parametri {
    bool valido = false;
    QList<QPair<QString, QString>> tag;        // in the order received
    QString valore(const QString& nome) const;  // first occurrence; empty when absent
    bool presente(const QString& nome) const;
    bool flag(const QString& nome) const { return valore(nome) == QLatin1String("1"); }
};
Parametri analizza(const QString& testo);

using Riga = QMap<QString, QString>;   // column name -> text of the value

// What one print shows: the rows of the two print tables, and the fixed
// texts of its layout file.
struct Ordine {
    QString titolo;
    bool orizzontale = false;
    QList<Riga> testate;   // one per page, by NPAGINA
    QList<Riga> righe;     // by NPAGINA, NRIGA
    QMap<QString, QString> testi;   // layout key -> text, where the layout file has the key
};

// The order print's layout file (the text's "NomeReport"): the fixed texts of
// the print (title, headings, column titles, totals' captions) as an INI
// text, sections [Ordine], [Colonne], [Totali].
// A fixed text: the layout's when it has the key, else the built-in one.
QString testo(const Ordine& o, const QString& chiave);
// The layout file's text with the built-in texts; titolo is the title the
// program asks for (empty: the built-in one).
QString testoLayout(const QString& titolo);
// Writes the layout file with the built-in texts when it does not exist yet
// (its folder made when missing). Only a full path of this system is written.
void preparaLayout(const QString& file, const QString& titolo);
// Takes the texts of the layout file into the order (the title included);
// keys missing from the file keep the built-in texts.
void leggiLayout(const QString& file, Ordine& o);

// A column of the order's lines as the order shows them.
struct Colonna {
    QString campo, titolo;
    int peso;            // share of the line width
    bool numero = false; // right-aligned
    int decimali = -1;   // fixed decimals for amounts; -1 keeps the stored digits
};
// The columns for the lines under one header (size grid, prices, locations).
QList<Colonna> colonne(const Ordine& o, const Riga& testata);
// A line's value of a column, as stored ("__TAGLIE": the sizes with a quantity).
QString valore(const Riga& r, const QString& campo);
// The order's totals the header carries: caption and stored value.
QList<QPair<QString, QString>> totali(const Ordine& o, const Riga& testata);

// The folder this library was loaded from: the program's folder.
QString cartellaLibreria();

// Reads the two tables through an attachment of its own to the user's
// company database, detached before it returns. False with errore set.
bool leggiOrdine(int utente, const QString& tabellaTestate, const QString& tabellaRighe, Ordine& ordine,
                 QString& errore);

// Renders the order into a PDF file (replacing it). Pages rendered in pagine.
bool scriviPdf(const QString& file, const Ordine& ordine, int& pagine, QString& errore);
// Prints the order on an installed printer (empty name: the system default).
bool stampaSuStampante(const QString& nome, const Ordine& ordine, int& pagine, QString& errore);
// Writes the order as a spreadsheet (.xlsx), replacing the file.
bool scriviXlsx(const QString& file, const Ordine& ordine, QString& errore);
// The editor of a report layout file: its text (nuovo when the file does
// not exist), saved whole on OK. False with errore set when it cannot be
// shown; salvato tells whether OK saved.
bool modificaReport(const QString& file, const QString& nuovo, bool& salvato, QString& errore);
// Interactive preview and print dialog, only where a real display is present.
bool schermoReale();
void anteprima(const Ordine& ordine);
bool stampaConOpzioni(const Ordine& ordine, int& pagine, QString& errore);

} // namespace stcb
