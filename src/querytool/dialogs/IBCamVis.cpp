/*
 * Lets the user pick, in two stages, which fields of the query's tables belong to the caller's
 * definition rows, which are held by reference. The first stage lists the main table and every
 * definition row that Mostra::intestazione accepts, each remembered with its row index.
 * ButtonMostraCampiClick then loads the fields of the chosen tables from the database and marks
 * each as absent, present or fixed. ButtonAggiornaClick rebuilds the rows from both lists, writes
 * them back and closes with 1; cancelling closes with 2 and leaves the rows untouched.
 * aggiornaGriglie redraws both grids from the lists after every change.
 */
#include "querytool/dialogs/IBCamVis.h"
#include "querytool/dialogs/DialoghiComuni.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Fills row r of g with one item per value, all sharing one background: Selezione 1 gives yellow,
// 2 light grey, any other value the default brush. Columns beyond Valori.size() are left as they
// are, so the caller sets the row count first.
void riga(QTableWidget* g, int r, const QStringList& Valori, int Selezione)
{
    // Chosen rows in yellow, fixed fields in grey.
    const QBrush sfondo = Selezione == 1 ? QBrush(QColor(255, 255, 160)) : Selezione == 2 ? QBrush(Qt::lightGray)
                                                                                          : QBrush();
    for (int c = 0; c < Valori.size(); ++c) {
        auto* i = new QTableWidgetItem(Valori[c]);
        i->setBackground(sfondo);
        g->setItem(r, c, i);
    }
}

} // namespace

TIBCamVisForm::TIBCamVisForm(QWidget* Owner, const QString& Ditta, fw::Database* Database,
                             const QString& TabellaPrincipale, TRigheDefinizione& Righe)
    : TDialogoRisultato(Owner, 2), m_db(Database), m_righe(Righe)
{
    setWindowTitle(QStringLiteral("Elaborazione Campi Visibili - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    // The table grid shows name, letter and selection state; the field grid shows name and
    // selection state.
    GridTabelle = GrigliaScelta(this, {QStringLiteral("NomeTabella"), QStringLiteral("L"), QStringLiteral("S")});
    GridCampi = GrigliaScelta(this, {QStringLiteral("NomeCampo"), QStringLiteral("S")});
    for (QTableWidget* g : {GridTabelle, GridCampi}) {
        g->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        // Only the first column stretches; the others hold one letter or one digit, so 28 pixels
        // is enough.
        for (int c = 1; c < g->columnCount(); ++c) g->setColumnWidth(c, 28);
    }
    l->addWidget(GridTabelle, 1);
    l->addWidget(GridCampi, 1);
    auto* lb = new QHBoxLayout;
    ButtonMostraCampi = new QPushButton(QStringLiteral("Mostra campi"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    ButtonRendiVisibili = new QPushButton(QStringLiteral("Rendi tutto vis."), this);
    ButtonRendiInvisibili = new QPushButton(QStringLiteral("Rendi tutto invis."), this);
    ButtonAggiorna = new QPushButton(QStringLiteral("Aggiorna e chiudi"), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla e chiudi"), this);
    for (QPushButton* b : {ButtonMostraCampi, ButtonChiudi, ButtonRendiVisibili, ButtonRendiInvisibili, ButtonAggiorna,
                           ButtonAnnulla})
        lb->addWidget(b);
    l->addLayout(lb);
    // The field-stage widgets start hidden; SelezionaRiga uses GridCampi's visibility to tell
    // which list a toggle applies to.
    for (QWidget* w : {static_cast<QWidget*>(GridCampi), static_cast<QWidget*>(ButtonRendiVisibili),
                       static_cast<QWidget*>(ButtonRendiInvisibili), static_cast<QWidget*>(ButtonAggiorna),
                       static_cast<QWidget*>(ButtonAnnulla)})
        w->hide();

    // The main table has no letter and Intestazione -1, so the rebuild writes no table row for it
    // and its range of rows starts at the beginning of the definition.
    TabCVTmp1 << TTabellaCV{TabellaPrincipale, QString(), QString(), 0, -1};
    // Right joins are joined tables as much as left joins.
    for (qsizetype i = 0; i < Righe.size(); ++i) {
        const TRigaDefinizione& r = Righe[i];
        if (!Mostra::intestazione(r.Mostra)) continue;
        // The table name is the text before the first " = " and the letter is the last character
        // of Nome, e.g. Nome "CLIENTI = B" gives name "CLIENTI" and letter "B"; index i lets the
        // rebuild find this row again.
        TabCVTmp1 << TTabellaCV{r.Nome.section(QStringLiteral(" = "), 0, 0), r.Condizione, r.Nome.right(1), 0, int(i)};
    }

    connect(GridTabelle, &QTableWidget::cellDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { SelezionaRiga(); });
    });
    connect(GridCampi, &QTableWidget::cellDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { SelezionaRiga(); });
    });
    // The filter lets Space, F3, Return and Enter toggle rows in either grid, just as a
    // double-click does.
    GridTabelle->installEventFilter(this);
    GridCampi->installEventFilter(this);
    connect(ButtonMostraCampi, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonMostraCampiClick(); });
    });
    connect(ButtonChiudi, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAnnullaClick(); });
    });
    connect(ButtonRendiVisibili, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonRendiVisibiliClick(); });
    });
    connect(ButtonRendiInvisibili, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonRendiInvisibiliClick(); });
    });
    connect(ButtonAggiorna, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAggiornaClick(); });
    });
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAnnullaClick(); });
    });
    aggiornaGriglie();
    GridTabelle->setCurrentCell(0, 0);
    centra(250, 300);
    InvioSoloSu(this, nullptr);
}

TIBCamVisForm::~TIBCamVisForm() = default;

// Resizes first, then centres on the parent's geometry, or on the primary screen's available area
// when there is no parent; if neither gives a valid rectangle the position stays. E.g. 250x300 on
// a parent at (100,100) sized 800x600: centre (499,399) minus (125,150) gives (374,249).
void TIBCamVisForm::centra(int Larghezza, int Altezza)
{
    resize(Larghezza, Altezza);
    const QWidget* sopra = parentWidget();
    const QRect area = sopra ? sopra->geometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                 : QRect());
    if (area.isValid()) move(area.center() - QPoint(Larghezza / 2, Altezza / 2));
}

bool TIBCamVisForm::eventFilter(QObject* o, QEvent* e)
{
    // Only key presses on the two grids are handled, and they are consumed so the grid does not
    // act on the same key.
    if (e->type() == QEvent::KeyPress && (o == GridTabelle || o == GridCampi)) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Space || k == Qt::Key_F3 || k == Qt::Key_Return || k == Qt::Key_Enter) {
            SelezionaRiga();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TIBCamVisForm::aggiornaGriglie()
{
    // Every item is rebuilt from the lists each time; the row count is set first so riga's items
    // land in existing rows.
    GridTabelle->setRowCount(int(TabCVTmp1.size()));
    for (int i = 0; i < TabCVTmp1.size(); ++i)
        riga(GridTabelle, i, {TabCVTmp1[i].NomeTabella, TabCVTmp1[i].Lettera, QString::number(TabCVTmp1[i].Selezione)},
             TabCVTmp1[i].Selezione);
    GridCampi->setRowCount(int(TabCVTmp2.size()));
    for (int i = 0; i < TabCVTmp2.size(); ++i)
        riga(GridCampi, i, {TabCVTmp2[i].NomeCampo, QString::number(TabCVTmp2[i].Selezione)}, TabCVTmp2[i].Selezione);
}

void TIBCamVisForm::SelezionaRiga()
{
    if (GridCampi->isVisibleTo(this)) {
        const int r = GridCampi->currentRow();
        // Fixed fields (2) cannot be toggled; 1 - Selezione flips 0 and 1.
        if (r < 0 || r >= TabCVTmp2.size() || TabCVTmp2[r].Selezione == 2) return;
        TabCVTmp2[r].Selezione = 1 - TabCVTmp2[r].Selezione;
    } else {
        const int r = GridTabelle->currentRow();
        if (r < 0 || r >= TabCVTmp1.size()) return;
        // Tables have no fixed state, so any table row can be toggled.
        TabCVTmp1[r].Selezione = 1 - TabCVTmp1[r].Selezione;
    }
    aggiornaGriglie();
}

// Linear search by exact name, prefix letter included (e.g. "B.CODICE"); rows of kind Coppia are
// skipped, and nullptr means no match.
const TRigaDefinizione* TIBCamVisForm::primaRiga(const QString& Nome) const
{
    for (const TRigaDefinizione& r : m_righe)
        if (r.Nome == Nome && r.Mostra != Mostra::Coppia) return &r;
    return nullptr;
}

void TIBCamVisForm::ButtonMostraCampiClick()
{
    bool scelta = false;
    for (const TTabellaCV& t : TabCVTmp1) scelta = scelta || t.Selezione == 1;
    // None marked: the table the person highlighted counts as chosen.
    const int evidenziata = GridTabelle->currentRow();
    // The fallback applies only when no table is marked and the current row is also really
    // selected.
    if (!scelta && evidenziata >= 0 && evidenziata < TabCVTmp1.size()
        && GridTabelle->selectionModel()->isRowSelected(evidenziata, QModelIndex())) {
        TabCVTmp1[evidenziata].Selezione = 1;
        scelta = true;
    }
    // The dialog stays on the table stage until at least one table is chosen.
    if (!scelta) {
        fw::ui::Messages::information(QStringLiteral("Selezionare almeno una tabella per proseguire"));
        return;
    }
    // The field list is rebuilt from scratch; each field keeps the index t of its table for the
    // rebuild.
    TabCVTmp2.clear();
    for (int t = 0; t < TabCVTmp1.size(); ++t) {
        if (TabCVTmp1[t].Selezione != 1) continue;
        // Joined tables prefix their fields with their letter and a dot, the main table with
        // nothing, so names match the definition rows.
        const QString prefisso = TabCVTmp1[t].Lettera.isEmpty() ? QString() : TabCVTmp1[t].Lettera + QLatin1Char('.');
        for (const fw::FieldDef& d : CampiTabella(m_db, TabCVTmp1[t].NomeTabella)) {
            TCampoCV c{prefisso + d.name, 0, t};
            if (const TRigaDefinizione* r = primaRiga(c.NomeCampo))
                c.Selezione = Mostra::mostrato(r->Mostra) || !r->Condizione.isEmpty() ? 2 : 1;
            TabCVTmp2 << c;
        }
    }
    // The table stage is hidden for good; this dialog offers no way back to it.
    GridTabelle->hide();
    ButtonMostraCampi->hide();
    ButtonChiudi->hide();
    for (QWidget* w : {static_cast<QWidget*>(GridCampi), static_cast<QWidget*>(ButtonRendiVisibili),
                       static_cast<QWidget*>(ButtonRendiInvisibili), static_cast<QWidget*>(ButtonAggiorna),
                       static_cast<QWidget*>(ButtonAnnulla)})
        w->show();
    aggiornaGriglie();
    GridCampi->setCurrentCell(0, 0);
    centra(640, 480);
}

void TIBCamVisForm::ButtonRendiVisibiliClick()
{
    // Only absent fields become present; fixed ones keep 2.
    for (TCampoCV& c : TabCVTmp2)
        if (c.Selezione == 0) c.Selezione = 1;
    aggiornaGriglie();
}

void TIBCamVisForm::ButtonRendiInvisibiliClick()
{
    // Only present fields become absent; fixed ones keep 2.
    for (TCampoCV& c : TabCVTmp2)
        if (c.Selezione == 1) c.Selezione = 0;
    aggiornaGriglie();
}

void TIBCamVisForm::ButtonAggiornaClick()
{
    // The new rows are built aside and assigned only at the end, so m_righe is read unchanged
    // throughout.
    TRigheDefinizione TabIntTmp2;
    // scrivi sets every Numero, so the rows are numbered 1, 2, 3 and so on in the order written.
    auto GeneraNumero = [&TabIntTmp2] { return TabIntTmp2.isEmpty() ? 1 : TabIntTmp2.last().Numero + 1; };
    auto scrivi = [&](TRigaDefinizione r) {
        r.Numero = GeneraNumero();
        TabIntTmp2 << r;
    };
    // The chain markers keep their places whatever is rebuilt: the link to
    // the previous query first, the link to the following one last.
    const bool precedente = !m_righe.isEmpty() && m_righe.first().Mostra == Mostra::Catena;
    if (precedente) scrivi(m_righe.first());
    for (int t = 0; t < TabCVTmp1.size(); ++t) {
        // The table's rows: from its table row (or the start) to the next table row.
        const int inizio = TabCVTmp1[t].Intestazione;
        // E.g. main table (-1) then table B at row 3 in six rows: the main table covers rows 0 to
        // 2, B covers row 3 and rows 4 to 5.
        const int fine = t + 1 < TabCVTmp1.size() ? TabCVTmp1[t + 1].Intestazione : int(m_righe.size());
        if (inizio >= 0) scrivi(m_righe[inizio]);
        for (int i = inizio + 1; i < fine; ++i)
            if (m_righe[i].Mostra == Mostra::Coppia) scrivi(m_righe[i]);
        if (TabCVTmp1[t].Selezione == 1) {
            for (const TCampoCV& c : TabCVTmp2) {
                if (c.Tabella != t || c.Selezione == 0) continue;
                // New fields become hidden rows without a condition; fixed ones copy the state and
                // condition of their first row, so each is written once even if it had duplicates.
                if (c.Selezione == 1) {
                    scrivi({0, c.NomeCampo, Mostra::Nascosto, QString()});
                } else {
                    const TRigaDefinizione* r = primaRiga(c.NomeCampo);
                    scrivi({0, c.NomeCampo, r ? r->Mostra : Mostra::Nascosto, r ? r->Condizione : QString()});
                }
            }
        }
        // Field rows of a table not chosen stay as they were; the lock row always does.
        for (int i = inizio + 1; i < fine; ++i) {
            const int m = m_righe[i].Mostra;
            // Joins were written already and chain rows are placed at the start and end, so both
            // are skipped here, including a leading chain row inside the main table's range.
            if (m == Mostra::Coppia || m == Mostra::Catena || (Mostra::campo(m) && TabCVTmp1[t].Selezione == 1))
                continue;
            scrivi(m_righe[i]);
        }
    }
    // Starting at 1 when the first row was a leading chain row keeps it from being written twice.
    for (qsizetype i = precedente ? 1 : 0; i < m_righe.size(); ++i)
        if (m_righe[i].Mostra == Mostra::Catena) scrivi(m_righe[i]);
    m_righe = TabIntTmp2;
    chiudi(1);
}

void TIBCamVisForm::ButtonAnnullaClick()
{
    // Used by "Chiudi" too; the definition rows are not touched.
    chiudi(2);
}
