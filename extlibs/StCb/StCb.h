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

// What one print shows: the rows of the two print tables.
struct Ordine {
    QString titolo;
    bool orizzontale = false;
    QList<Riga> testate;   // one per page, by NPAGINA
    QList<Riga> righe;     // by NPAGINA, NRIGA
};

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
// Interactive preview and print dialog, only where a real display is present.
bool schermoReale();
void anteprima(const Ordine& ordine);
bool stampaConOpzioni(const Ordine& ordine, int& pagine, QString& errore);

} // namespace stcb
