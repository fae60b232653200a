/*
 * Runs the lock dialog for one query definition. The constructor finds the lock row and sets the
 * starting Stato: empty, simple (the row has an empty condition) or keyed (the row holds a
 * transformed key). Key entry goes through ButtonAccettaChiaveClick, which transforms the key with
 * CriptaChiave. In keyed mode it compares the result with the stored key; otherwise it keeps it in
 * m_chiaveNuova. OK compares the state chosen on the checkboxes with Stato and calls one Metti,
 * Togli or Traforma method. Those methods edit the caller's rows and Bloccata through references
 * and set Cambiato.
 */
#include "querytool/dialogs/BloccaQ.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString kSemplice = QStringLiteral("Semplice");
const QString kConChiave = QStringLiteral("ConChiave");
const QString kNomeBlocco = QStringLiteral("QUERY BLOCCATA");
}

// The two masks together cover all eight bits, so each output byte takes bits 0x71 from its own
// byte and bits 0x8E from the one before it. With one byte, the previous byte is itself, so the
// result is just its complement: byte 65 gives 190, written as "190 " with the trailing blank.
QString CriptaChiave(const QString& Chiave)
{
    const QByteArray k = fw::toWin1252(Chiave);
    const qsizetype n = k.size();
    QStringList uscita;
    for (qsizetype j = 0; j < n; ++j) {
        const auto corrente = static_cast<unsigned char>(k[j]);
        const auto precedente = static_cast<unsigned char>(k[j == 0 ? n - 1 : j - 1]);
        const unsigned char b = static_cast<unsigned char>(~((corrente & 0x71) | (precedente & 0x8E)));
        uscita << QString::number(b);
    }
    QString testo = uscita.join(QLatin1Char(' '));
    if (n == 1) testo += QLatin1Char(' ');
    return testo;
}

TBloccaQForm::TBloccaQForm(QWidget* Owner, bool& Bloccata, const QString& Ditta, TRigheDefinizione& Righe)
    : TDialogoRisultato(Owner, 2), m_bloccata(Bloccata), m_righe(Righe)
{
    setWindowTitle(QStringLiteral("Elaborazione Blocco/Sblocco query - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    CheckQueryBloccata = new QCheckBox(QStringLiteral("Query bloccata"), this);
    CheckBloccoConChiave = new QCheckBox(QStringLiteral("Blocco con chiave"), this);
    PanelChiave = new QWidget(this);
    auto* lc = new QHBoxLayout(PanelChiave);
    lc->setContentsMargins(0, 0, 0, 0);
    LabelChiave = new QLabel(QStringLiteral("Chiave:"), PanelChiave);
    EditChiave = new QLineEdit(PanelChiave);
    EditChiave->setMaxLength(6);
    EditChiave->setEchoMode(QLineEdit::Password);   // the plain key is never shown
    EditChiave->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) * 8);
    ButtonAccettaChiave = new QPushButton(QStringLiteral("Accetta chiave"), PanelChiave);
    lc->addWidget(LabelChiave);
    lc->addWidget(EditChiave);
    lc->addWidget(ButtonAccettaChiave);
    lc->addStretch();
    l->addWidget(CheckQueryBloccata);
    l->addWidget(CheckBloccoConChiave);
    l->addWidget(PanelChiave);
    l->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);
    auto* lb = RigaADestra({OKBtn, CancelBtn});
    l->addLayout(lb);

    // Stato is read only when the caller says the query is locked; otherwise it stays empty. A
    // lock flag with no lock row, or a row with an empty condition, counts as a simple lock.
    if (Bloccata) {
        const int i = rigaBlocco();
        if (i >= 0 && !m_righe[i].Condizione.isEmpty()) {
            Stato = kConChiave;
            m_chiaveMemorizzata = m_righe[i].Condizione;
        } else {
            Stato = kSemplice;
        }
    }
    CheckQueryBloccata->setChecked(Bloccata);
    CheckBloccoConChiave->setChecked(Stato == kConChiave);
    CheckBloccoConChiave->setVisible(Stato == kConChiave);
    // In keyed mode both checkboxes start locked. Accepting the stored key enables the keyed box.
    // Unchecking it then enables the lock box through CheckBloccoConChiaveClick, so a keyed lock
    // can be removed only in that order.
    CheckBloccoConChiave->setEnabled(Stato != kConChiave);   // until the stored key is accepted
    PanelChiave->setVisible(Stato == kConChiave);
    CheckQueryBloccata->setEnabled(Stato != kConChiave);

    connect(CheckQueryBloccata, &QCheckBox::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { CheckQueryBloccataClick(); });
    });
    connect(CheckBloccoConChiave, &QCheckBox::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { CheckBloccoConChiaveClick(); });
    });
    connect(ButtonAccettaChiave, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAccettaChiaveClick(); });
    });
    // A new key typed again after its acceptance must be accepted again.
    connect(EditChiave, &QLineEdit::textEdited, this, [this] {
        if (Stato != kConChiave) {
            ChiaveValida = false;
            m_chiaveNuova.clear();
        }
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    resize(340, 160);
    InvioSoloSu(this, OKBtn);
}

TBloccaQForm::~TBloccaQForm() = default;

// Returns the index of the first row whose Mostra is Blocco, or -1 when there is none.
int TBloccaQForm::rigaBlocco() const
{
    for (qsizetype i = 0; i < m_righe.size(); ++i)
        if (m_righe[i].Mostra == Mostra::Blocco) return int(i);
    return -1;
}

void TBloccaQForm::CheckQueryBloccataClick()
{
    CheckBloccoConChiave->setVisible(CheckQueryBloccata->isChecked());
}

void TBloccaQForm::CheckBloccoConChiaveClick()
{
    const bool chiave = CheckBloccoConChiave->isChecked();
    PanelChiave->setVisible(chiave);
    CheckQueryBloccata->setEnabled(!chiave);
}

// Checks run in this order: empty, then length other than six, then all six characters equal.
// "AAAAAA" fails at the last check, because counting its first character gives 6, which equals the
// size.
void TBloccaQForm::ButtonAccettaChiaveClick()
{
    const QString chiave = EditChiave->text();
    if (chiave.isEmpty()) {
        fw::ui::Messages::show(QStringLiteral("Inserire una chiave"));
        return;
    }
    if (chiave.size() != 6) {
        fw::ui::Messages::show(QStringLiteral("La chiave inserita deve essere composta da sei caratteri!"));
        return;
    }
    if (chiave.count(chiave[0]) == chiave.size()) {
        fw::ui::Messages::show(QStringLiteral("Impossibile inserire una chiave con tutti i caratteri uguali!"));
        return;
    }
    const QString criptata = CriptaChiave(chiave);
    // In keyed mode the typed key is only compared with the stored one and nothing is saved. On a
    // match the field turns read-only with the window colour, the accept button is disabled and
    // the keyed checkbox can be changed.
    if (Stato == kConChiave) {
        if (criptata != m_chiaveMemorizzata) {
            fw::ui::Messages::show(QStringLiteral("Chiave Errata"));
            return;
        }
        ChiaveValida = true;
        EditChiave->setReadOnly(true);
        QPalette p = EditChiave->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        EditChiave->setPalette(p);
        ButtonAccettaChiave->setEnabled(false);
        CheckBloccoConChiave->setEnabled(true);
        return;
    }
    ChiaveValida = true;
    m_chiaveNuova = criptata;
    fw::ui::Messages::show(QStringLiteral("Nuova chiave corretta"));
}

// Every keyed change calls this first. On false the caller leaves the rows untouched, and OK still
// closes with 1 while Cambiato stays false.
bool TBloccaQForm::serveChiave()
{
    if (ChiaveValida) return true;
    fw::ui::Messages::show(QStringLiteral("Impossibile proseguire: Chiave non valida"));
    return false;
}

// The new row's number is one more than the largest Numero: rows numbered 3 and 7 give 8, and no
// rows give 1. The empty condition marks the lock as simple.
void TBloccaQForm::MettiBloccoSemplice()
{
    int n = 0;
    for (const TRigaDefinizione& r : m_righe) n = std::max(n, r.Numero);
    m_righe << TRigaDefinizione{n + 1, kNomeBlocco, Mostra::Blocco, QString()};
    m_bloccata = true;
    Cambiato = true;
}

// The key is written through last(), which relies on MettiBloccoSemplice appending the row at the
// end.
void TBloccaQForm::MettiBloccoConChiave()
{
    if (!serveChiave()) return;
    MettiBloccoSemplice();
    m_righe.last().Condizione = m_chiaveNuova;
}

// Bloccata is cleared even when no lock row is found.
void TBloccaQForm::TogliBloccoSemplice()
{
    const int i = rigaBlocco();
    if (i >= 0) m_righe.removeAt(i);
    m_bloccata = false;
    Cambiato = true;
}

void TBloccaQForm::TogliBloccoConChiave()
{
    if (serveChiave()) TogliBloccoSemplice();
}

// This path turns a simple lock into a keyed one. If the lock row is missing, a keyed row is added
// instead; its second serveChiave check passes silently because the key is already accepted.
void TBloccaQForm::TraformaBloccoSemplice()
{
    if (!serveChiave()) return;
    const int i = rigaBlocco();
    if (i < 0) return MettiBloccoConChiave();
    m_righe[i].Condizione = m_chiaveNuova;
    Cambiato = true;
}

// This path turns a keyed lock into a simple one by emptying the row's condition. It needs the
// stored key to have been accepted first.
void TBloccaQForm::TraformaBloccoConChiave()
{
    if (!serveChiave()) return;
    const int i = rigaBlocco();
    if (i >= 0) m_righe[i].Condizione.clear();
    Cambiato = true;
}

// The keyed box outranks the lock box. Transitions: empty to simple or keyed sets a lock; simple
// to empty removes it; simple to keyed adds the key; keyed to simple clears the key; keyed to
// empty removes the row. The same state changes nothing.
void TBloccaQForm::OKBtnClick()
{
    const QString nuovo = CheckBloccoConChiave->isChecked() ? kConChiave
                          : CheckQueryBloccata->isChecked() ? kSemplice
                                                            : QString();
    if (nuovo != Stato) {
        if (Stato.isEmpty()) nuovo == kSemplice ? MettiBloccoSemplice() : MettiBloccoConChiave();
        else if (Stato == kSemplice) nuovo.isEmpty() ? TogliBloccoSemplice() : TraformaBloccoSemplice();
        else nuovo == kSemplice ? TraformaBloccoConChiave() : TogliBloccoConChiave();
    }
    chiudi(1);
}

void TBloccaQForm::CancelBtnClick()
{
    chiudi(2);
}
