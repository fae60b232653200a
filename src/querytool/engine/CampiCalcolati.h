#pragma once
// Computed columns of the query engine: the progressive sum (SOMMAPROG) and
// the integer part (INTERODGX) of a numeric answer field. The server knows
// neither, so the answer is copied into a local scratch table with one
// floating column per item, the values are computed there, and the answer
// then reads that table through its own database (an answer whose database
// is not the company's is such a local answer).
#include "querytool/engine/Definizione.h"
#include "fw/platform/LocalTable.h"
#include <QList>
#include <QString>

namespace fw {
class Database;
class Query;
class Transaction;
}

// One SOMMAPROG or INTERODGX item of a definition row.
struct TVoceCalcolata {
    QString Colonna;       // name of the new column
    QString Campo;         // the answer field it reads
    QString CampoOrdine;   // progressive sum only: the answer is sorted by it first (may be empty)
};

class TCampiCalcolati {
public:
    explicit TCampiCalcolati(const QString& DirLavoro);
    ~TCampiCalcolati();
    TCampiCalcolati(const TCampiCalcolati&) = delete;
    TCampiCalcolati& operator=(const TCampiCalcolati&) = delete;

    // ---- Item text rules ----
    static QString EliminaSpazzi(const QString& Testo);
    // The column name: after the first "AS " up to ")" or the end, upper case, no blanks; else "XXXXXX".
    static QString EstraiNomeCampoSommaProg(const QString& Voce);
    // Field and optional order field between the "(" after SOMMAPROG and the next ")".
    static void EstraiNomeCampoDaSommare(const QString& Voce, QString& Campo, QString& CampoOrdine);
    // The field between the "(" after INTERODGX and the next ")".
    static QString EstraiNomeCampoDaCalcolareIntero(const QString& Voce);
    // The items of one keyword in the definition rows, in row order.
    static QList<TVoceCalcolata> VociSommaProg(const TRigheDefinizione& Righe);
    static QList<TVoceCalcolata> VociIntero(const TRigheDefinizione& Righe);

    // ---- Steps (after the answer opened); false on failure or when the
    // person stopped them ("Annulla" of the progress dialog: Annullato) ----
    bool EseguiSommaProg(fw::Query& Risposta, const TRigheDefinizione& Righe);
    bool EseguiIntero(fw::Query& Risposta, const TRigheDefinizione& Righe);
    // Gives the answer back to the database and transaction it had before the
    // steps and frees the scratch tables; nothing when the answer is not local.
    void Rilascia(fw::Query& Risposta);

    static QString MessaggioOrdinamento() { return QStringLiteral("Errore impostazioni campi ordinamento! Verificare e correggere"); }
    QString CartellaSommaProg() const;
    QString CartellaIntero() const;

    fw::platform::LocalTable TabSommaProg, TabIntero;
    bool Annullato = false;   // the last step was stopped by the person

private:
    bool CreaTabSommaProg(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci);
    bool RiempiTabSommaProg(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci);
    bool CreaTabIntero(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci);
    bool RiempiTabIntero(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci);
    bool creaTabella(fw::platform::LocalTable& Tabella, const QString& Cartella, const QString& File,
                     fw::Query& Risposta, const QList<TVoceCalcolata>& Voci);
    bool riempi(fw::platform::LocalTable& Tabella, fw::Query& Risposta, const QList<TVoceCalcolata>& Voci, bool Somma);
    void mostra(fw::platform::LocalTable& Tabella, fw::Query& Risposta);
    QString m_dirLavoro;
    fw::Database* m_dbOriginale = nullptr;
    fw::Transaction* m_trOriginale = nullptr;
    bool m_locale = false;
};
