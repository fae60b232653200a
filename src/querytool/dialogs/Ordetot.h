#pragma once
// Sort and totals dialog of the answer view: the sort key (at most 30
// fields, one direction) and the columns totalled at the end, written back
// into the answer's five-digit grouping codes.
#include "querytool/dialogs/DialogoRisultato.h"
#include <QString>
#include <array>
#include "fw/data/Field.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
namespace fw { class DataSet; }

class TOrdETotForm : public TDialogoRisultato {
public:
    // Codici: one code per answer field, in field order; rewritten on "Aggiorna".
    TOrdETotForm(QWidget* Owner, const QString& Ditta, fw::DataSet& Risposta, std::array<int, 256>& Codici);

    QListWidget* ListBox1;     // available fields
    QListWidget* ListBox2;     // sort key
    QListWidget* ListBox3;     // numeric fields without totals
    QListWidget* ListBox4;     // fields with totals
    QGroupBox* RadioGroup1;
    QButtonGroup* Criterio;    // 0 Crescente, 1 Decrescente
    QPushButton* ButtonAggiorna;
    QPushButton* ButtonChiudi;
    QString Direzione;         // "CRESCENTE" or "DECRESCENTE"
    static constexpr int MassimoChiave = 30;

    // Double-clicks: every selected item of the list goes to the other one.
    void ListBox1DblClick();
    void ListBox2DblClick();
    void ListBox3DblClick();
    void ListBox4DblClick();
    void ButtonAggiornaClick();
    void ButtonChiudiClick();
    // A code with new sort position (0: none), direction and totals flag;
    // the grouping digit is kept.
    static int AggiornaRaggruppa(int Codice, int Posizione, bool Decrescente, bool Totali);
    // Types that can be totalled (and summed by the sum dialog).
    static bool Numerico(fw::FieldType Tipo);
    static QString MessaggioTroppi() { return QStringLiteral("Attenzione: Troppi campi in Chiave di ordinamento"); }

private:
    static void sposta(QListWidget* Da, QListWidget* A);
    fw::DataSet& m_risposta;
    std::array<int, 256>& m_codici;
};
