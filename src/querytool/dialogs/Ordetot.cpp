// Sort and totals dialog: lists filled from the grouping codes, moves by
// double-click, codes rewritten on "Aggiorna".
#include "querytool/dialogs/Ordetot.h"
#include "querytool/engine/IBFquer.h"
#include "fw/data/DataSet.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Extended selection lets several fields be picked with Shift or Ctrl and moved together by
// sposta.
QListWidget* lista(QWidget* padre)
{
    auto* l = new QListWidget(padre);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

} // namespace

TOrdETotForm::TOrdETotForm(QWidget* Owner, const QString& Ditta, fw::DataSet& Risposta, std::array<int, 256>& Codici)
    : TDialogoRisultato(Owner, 2), m_risposta(Risposta), m_codici(Codici)
{
    setWindowTitle(QStringLiteral("Ordinamento e Totali - Ditta: ") + Ditta);
    ListBox1 = lista(this);
    ListBox2 = lista(this);
    ListBox3 = lista(this);
    ListBox4 = lista(this);
    RadioGroup1 = new QGroupBox(QStringLiteral("Criterio di ordinamento:"), this);
    Criterio = new QButtonGroup(RadioGroup1);
    auto* lr = new QHBoxLayout(RadioGroup1);
    for (const QString& t : {QStringLiteral("Crescente"), QStringLiteral("Decrescente")}) {
        auto* r = new QRadioButton(t, RadioGroup1);
        // Ids follow the order of adding, 0 and 1, so checkedId 1 means descending.
        Criterio->addButton(r, Criterio->buttons().size());
        lr->addWidget(r);
    }
    ButtonAggiorna = new QPushButton(QStringLiteral("Aggiorna"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);

    // Only indexes that have both a field and a code are read or written; any extra fields or
    // codes are ignored.
    const int campi = std::min<int>(Risposta.fieldCount(), int(Codici.size()));
    Direzione = QStringLiteral("CRESCENTE");
    for (int i = 0; i < campi; ++i)
        if (Codici[size_t(i)] > 9999) Direzione = QStringLiteral("DECRESCENTE");
    Criterio->button(Direzione == QLatin1String("DECRESCENTE") ? 1 : 0)->setChecked(true);

    // Slots 1 to 30 hold the key fields by position, so ListBox2 is filled in key order and gaps
    // are skipped; slot 0 stays empty.
    QStringList chiave(MassimoChiave + 1);
    for (int i = 0; i < campi; ++i) {
        const fw::Field* f = Risposta.field(i);
        const int p = TIBFQuerForm::EstraiPosizioneOrdinamento(Codici[size_t(i)]);
        if (p > 0 && p <= MassimoChiave) chiave[p] = f->fieldName();
        else if (!f->isBlob()) ListBox1->addItem(f->fieldName());
    }
    for (const QString& n : chiave)
        if (!n.isEmpty()) ListBox2->addItem(n);
    for (int i = 0; i < campi; ++i) {
        const fw::Field* f = Risposta.field(i);
        // The fourth character is the totals flag; numeric fields without it go to ListBox3, and
        // other fields appear in neither list.
        if (TIBFQuerForm::Codice5(Codici[size_t(i)])[3] == QLatin1Char('1')) ListBox4->addItem(f->fieldName());
        else if (Numerico(f->dataType())) ListBox3->addItem(f->fieldName());
    }

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Campi disponibili:"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Chiave di ordinamento:"), this), 0, 1);
    g->addWidget(ListBox1, 1, 0);
    g->addWidget(ListBox2, 1, 1);
    g->addWidget(RadioGroup1, 2, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Campi numerici:"), this), 3, 0);
    g->addWidget(new QLabel(QStringLiteral("Campi con totali alla fine:"), this), 3, 1);
    g->addWidget(ListBox3, 4, 0);
    g->addWidget(ListBox4, 4, 1);
    auto* b = RigaADestra({ButtonAggiorna, ButtonChiudi});
    auto* l = new QVBoxLayout(this);
    l->addLayout(g, 1);
    l->addLayout(b);
    resize(460, 480);

    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ListBox1DblClick(); });
    });
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ListBox2DblClick(); });
    });
    connect(ListBox3, &QListWidget::itemDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ListBox3DblClick(); });
    });
    connect(ListBox4, &QListWidget::itemDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ListBox4DblClick(); });
    });
    connect(ButtonAggiorna, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAggiornaClick(); });
    });
    connect(ButtonChiudi, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonChiudiClick(); });
    });
    InvioSoloSu(this, nullptr);
}

bool TOrdETotForm::Numerico(fw::FieldType t)
{
    using T = fw::FieldType;
    return t == T::Smallint || t == T::Integer || t == T::Float || t == T::Currency || t == T::BCD;
}

void TOrdETotForm::sposta(QListWidget* Da, QListWidget* A)
{
    // The index advances only past unselected items, because takeItem shifts the later items down;
    // moved items go to the end of A in their old order.
    for (int i = 0; i < Da->count();) {
        if (!Da->item(i)->isSelected()) {
            ++i;
            continue;
        }
        A->addItem(Da->takeItem(i)->text());
    }
}

void TOrdETotForm::ListBox1DblClick()
{
    // The whole selection must fit in the key, not only its first field.
    if (ListBox2->count() + int(ListBox1->selectedItems().size()) > MassimoChiave) {
        // E.g. 28 fields in the key plus 3 selected gives 31, so nothing moves.
        fw::ui::Messages::show(MessaggioTroppi());
        return;
    }
    sposta(ListBox1, ListBox2);
}

// Only the key has a size limit; the other moves always succeed.
void TOrdETotForm::ListBox2DblClick() { sposta(ListBox2, ListBox1); }
void TOrdETotForm::ListBox3DblClick() { sposta(ListBox3, ListBox4); }
void TOrdETotForm::ListBox4DblClick() { sposta(ListBox4, ListBox3); }

int TOrdETotForm::AggiornaRaggruppa(int Codice, int Posizione, bool Decrescente, bool Totali)
{
    QString c = TIBFQuerForm::Codice5(Codice);
    // The position is written as two digits after the direction digit, e.g. position 3 descending
    // gives "103"; position 0 writes "000" whatever the direction.
    if (Posizione > 0)
        c.replace(0, 3, QLatin1Char(Decrescente ? '1' : '0') + QString::number(Posizione).rightJustified(2, QLatin1Char('0')));
    else
        c.replace(0, 3, QStringLiteral("000"));
    c[3] = QLatin1Char(Totali ? '1' : '0');
    // toInt drops leading zeros, so an ascending code reads below 10000.
    return c.toInt();
}

void TOrdETotForm::ButtonAggiornaClick()
{
    const bool decrescente = Criterio->checkedId() == 1;
    Direzione = decrescente ? QStringLiteral("DECRESCENTE") : QStringLiteral("CRESCENTE");
    // Returns the index of the first item with that exact text, or -1.
    auto indice = [](QListWidget* l, const QString& n) {
        for (int k = 0; k < l->count(); ++k)
            if (l->item(k)->text() == n) return k;
        return -1;
    };
    const int campi = std::min<int>(m_risposta.fieldCount(), int(m_codici.size()));
    for (int i = 0; i < campi; ++i) {
        const QString nome = m_risposta.field(i)->fieldName();
        const int k = indice(ListBox2, nome);
        // Key position is the list index plus one, so 0 when absent; every code in range is
        // rewritten, and fields in no list end with position 0 and no totals.
        m_codici[size_t(i)] = AggiornaRaggruppa(m_codici[size_t(i)], k + 1, decrescente, indice(ListBox4, nome) >= 0);
    }
    chiudi(1);
}

void TOrdETotForm::ButtonChiudiClick()
{
    // Closes with 2; codes and direction stay as they were.
    chiudi(2);
}
