#pragma once
// How the data grid turns a search and a stored sort into SQL lines. Pure
// text work: the grid supplies what it knows about the query (the initial
// text, the field, the sort state, which fields the answer has).
#include "fw/data/Field.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One column of a sort: field name (upper case), what goes into ORDER BY,
// the grid column it came from, direction 1 ascending / 2 descending.
struct TVoceOrdinamento {
    QString Campo;
    QString NomeSQL;
    int Colonna = -1;
    int Direzione = 1;
};

// The sort of a grid: mode 0 not yet known, 1 one column, 2 several columns.
struct TStatoOrdinamento {
    qint16 Modo = 0;
    TVoceOrdinamento Singolo;              // Campo empty: no sort field
    QVector<TVoceOrdinamento> Multi;       // in priority order
    void Azzera() { Modo = 0; Singolo = TVoceOrdinamento(); Multi.clear(); }
};

// How a field is searched on a query.
enum class TClasseCampo { Testo, Numerico, Data, Blob };
TClasseCampo ClasseCampoRicerca(fw::FieldType t);

// Whether a field name (upper case) may appear in ORDER BY: a custom field or
// a field of the query's answer.
using TCampoNelRisultato = std::function<bool(const QString& Campo)>;

struct TRichiestaRicerca {
    QStringList SQLIniziale;
    QString Espressione;                   // the field's SQL expression
    TClasseCampo Classe = TClasseCampo::Testo;
    QString Testo;                         // the search text
    bool Upper = true;
    int TipoRicerca = 0;                   // 0 ">=", 1 contains, 2 begins with
    int TipoOrdinamento = 1;               // 0 stored sort, 1 ascending, 2 descending
    QString Data1, Data2;                  // "dd/mm/yyyy" texts of the date edits
    bool DataOra = false;                  // the date field holds a time too
    TStatoOrdinamento Ordinamento;
    bool OrderBy = true;
    TCampoNelRisultato CampoNelRisultato;
};

struct TRisultatoRicerca {
    bool Esegui = true;                    // false: leave the query as it is
    QStringList Righe;                     // the whole new query text
    QString Condizione;                    // the condition line (empty when none)
    int TipoRicerca = 0;                   // a date search forces 0
};

// The query text of a search on one field.
TRisultatoRicerca ComponiRicerca(const TRichiestaRicerca& R);

// The query text of a search of Testo in every field (Campi: their SQL expressions).
QStringList ComponiRicercaTuttiICampi(const QStringList& SQLIniziale, const QStringList& Campi, const QString& Testo);

// ORDER BY lines from the stored sort (no UPPER), as the query's before-open
// step writes them; empty when there is nothing to write.
QStringList RigheOrdinamento(const TStatoOrdinamento& S, const TCampoNelRisultato& CampoNelRisultato);

// A search text as it may go between apostrophes: each apostrophe becomes "´".
QString TestoRicercaSQL(const QString& Testo);

// A date typed in a date edit: exactly 10 characters of a real day. Invalid: no date.
QDate DataRicerca(const QString& Testo);

// The table a query reads: the name after FROM (between double quotes, or the bare word).
QString NomeTabellaDaSQL(const QString& SQL);

// Whether Campo is one of the ";"-separated entries of Elenco (upper-case
// comparison; the scan stops at the first empty entry).
bool CampoInElenco(const QString& Campo, const QString& Elenco);
