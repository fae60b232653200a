// The order print form: initialisation, printer check and switch, the
// common frame of the six library actions, STAMPATO and the closing.
#include "reception/StOrdC.h"
#include "foundation/TransazioneDitta.h"
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Profile.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include "reception/Letterali.h"
#include "reception/StOrdCView.h"
#include <QDir>
#include <QFileInfo>

using fw::ui::Messages;

// DispositivoNullo is the fallback when the default-printer entry is read from the profile.
const QString TStOrdCForm::Caption = QStringLiteral("Stampa Ordine cliente");
const QString TStOrdCForm::DispositivoNullo = QStringLiteral(",,,");

namespace {

// The profile entry that holds the system default printer. It is read in Inizializzazione and
// rewritten by SettaStampantePredefinita.
const QString Sezione = QStringLiteral("windows");
const QString Chiave = QStringLiteral("device");
constexpr int LunghezzaDispositivo = 127;   // the profile buffer holds 128 with the terminator

const QString MsgStampanteNonValida = QStringLiteral("Attenzione! E' stata impostata una stampante non valida.")
    + QLatin1Char('\r') + QStringLiteral("Verrà utilizzata la stampante predefinita di sistema");
const QString MsgNessunaPredefinita = QStringLiteral("Attenzione: il sistema non ha una stampante predefinita");
const QString MsgErroreDll = QStringLiteral("Errore nell'accesso alla DLL StCb");
const QString MsgErroreStampato = QStringLiteral("Errore interno durante il settaggio del check stampato del documento");
const QString MsgErroreArchivio =
    QStringLiteral("Errore interno durante la storicizzazione del file PDF da generare. Elaborazione interrotta");
const QString MsgMancaPercorso = QStringLiteral("Attenzione: manca l'impostazione del percorso file.") + QStringLiteral("\r\n")
    + QStringLiteral("Operazione annullata");
const QString MsgMancaNome = QStringLiteral("Attenzione: manca l'impostazione del nome file.") + QStringLiteral("\r\n")
    + QStringLiteral("Operazione annullata");

void avviso(const QString& testo) { Messages::show(testo, QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok); }
void errore(const QString& testo) { Messages::show(testo, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok); }

// Whole number or the fallback.
int intero(const QString& s, int altrimenti)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : altrimenti;
}

} // namespace

// ---- Form ----

TStOrdCForm::TStOrdCForm(QObject* AOwner, TDataModuleDocF* PDocF_, const QString& IDOrdine_)
    : TStOrdCModuliBase(PDocF_), TStampaOrdCTabelle(&ModuliStOrdC), PDocF(PDocF_), PTabX(PDocF_->PTabX),
      m_owner(AOwner)
{
    QueryAux4.objectName = QStringLiteral("QueryAux4");
    QueryAux4.unidirectional = true;
    // IDOrdine must be set before Inizializzazione, which reads the order's line by this ID.
    IDOrdine = IDOrdine_;
    Inizializzazione();
}

TStOrdCForm::~TStOrdCForm()
{
    // The view is detached from the form before the form's members go away.
    if (m_view) m_view->scollega();
    m_view.reset();
    QueryAux4.close();
}

void TStOrdCForm::CaricaIcona()
{
    const QString file = fw::platform::findCaseInsensitive(fw::platform::programPath(QStringLiteral("Grafica/VELKODOC.ICO")));
    // FileIcona stays empty when the icon is not a regular file, and the lookup ignores the case
    // of the path.
    FileIcona = QFileInfo(file).isFile() ? file : QString();
}

void TStOrdCForm::Inizializzazione()
{
    CaricaIcona();

    // Queries 1 and 3 run on IBTransaction1, which SettaCheckStampato and ConsolidaArchivio
    // commit. Queries 2 and 4 run on Transazione2, the one used for the print tables.
    PreparaTransazioneDitta(Transazione2, PTabX->IBDatabase1.get(), true);

    for (fw::Query* q : {&QueryAux1, &QueryAux2, &QueryAux3, &QueryAux4}) q->setDatabase(PTabX->IBDatabase1.get());
    QueryAux1.setTransaction(PTabX->IBTransaction1.get());
    QueryAux3.setTransaction(PTabX->IBTransaction1.get());
    QueryAux2.setTransaction(&Transazione2);
    QueryAux4.setTransaction(&Transazione2);

    const QString nomeRighe = QStringLiteral("NumeroRigheOrdCPerPagina");
    // The same setting chooses where FormClose saves the value, so it is read from and written to
    // the same store.
    const QString righe = PTabX->GetV(QStringLiteral("SalvaNRigheReport")) == QLatin1String("quindal")
        ? PTabX->CaricaParametro(nomeRighe)
        : PDocF->ValoreTabX(nomeRighe, true);
    // Empty or non-numeric text gives 0, and the check below turns that into 25.
    RighePerPagina = intero(righe, 0);

    CheckMettiPrezzi = PDocF->ValoreTabX(QStringLiteral("MettiPrezziORDC"), true) == QLatin1String("1");
    CheckMettiUbicazioni = PDocF->ValoreTabX(QStringLiteral("MettiUbicazioniORDC"), true) == QLatin1String("1");

    if (RighePerPagina == 0) RighePerPagina = 25;
    NCopie = intero(PTabX->GetV(QStringLiteral("NCopieOrdC")), 1);
    // Clamps to MinRighePerPag..MaxRighePerPag, and RighePerPagina is then read back from the
    // clamped text.
    SettaEditRighePerPag(RighePerPagina);

    NomeReport = PTabX->GetV(QStringLiteral("StOrdCLST"));
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT B.REPORT1"));
    QueryAux1.sql().add(QStringLiteral("FROM ORDC A LEFT JOIN LINEE B ON"));
    QueryAux1.sql().add(QStringLiteral("(A.LINEA=B.NOME)"));
    QueryAux1.sql().add(QStringLiteral("WHERE A.ID=") + Letterale(IDOrdine));
    QueryAux1.open();
    // The join is a LEFT JOIN, so an order without a line, or a line without REPORT1, keeps the
    // default report from StOrdCLST.
    if (!QueryAux1.isEmpty()) {
        const QString report = QueryAux1.fieldByName(QStringLiteral("REPORT1"))->asString();
        if (!report.isEmpty())
            NomeReport = PTabX->GetV(QStringLiteral("BinDir")) + QStringLiteral("Report\\") + report + QStringLiteral(".LST");
    }
    QueryAux1.close();

    AbilitaGenPDF = PTabX->GetV(QStringLiteral("AbilitaGenPDFOrdC"));
    IDPercorsoPDF = PTabX->GetV(QStringLiteral("IDPercorsoPDFOrdC"));
    PercorsoParPDF = PTabX->GetV(QStringLiteral("PercorsoParPDFOrdC"));
    OffsetPDF = PTabX->GetV(QStringLiteral("OffsetPDFOrdC"));
    StampanteDefaultDoc = PTabX->GetV(QStringLiteral("StampanteDefaultDoc"));
    StampanteOrdC = PTabX->GetV(QStringLiteral("StampanteOrdC"));

    // Truncated to the same length that SettaStampantePredefinita writes, so the two can be
    // compared in EseguiAzione.
    StampanteSistema = fw::platform::Profile::getProfileString(Sezione, Chiave, DispositivoNullo).left(LunghezzaDispositivo);

    VerificaStampanti();
    if (StampanteSistema.isEmpty()) avviso(MsgNessunaPredefinita);

    AssegnaNomeTabelleAppoggio();
    // The tables are created only when dropping them succeeded.
    if (EliminaTabelle()) CreaTabelle();
}

bool TStOrdCForm::VerificaStampanti()
{
    // An invalid order printer is cleared; the document printer that then
    // takes its place is checked as well, so that what prints is either a
    // valid printer or the system default that the warning announces.
    bool valide = true;
    if (!StampanteOrdC.isEmpty() && !PDocF->VerificaEsistenzaStampante(StampanteOrdC)) {
        StampanteOrdC.clear();
        valide = false;
    }
    if (StampanteOrdC.isEmpty() && !StampanteDefaultDoc.isEmpty()
        && !PDocF->VerificaEsistenzaStampante(StampanteDefaultDoc)) {
        StampanteDefaultDoc.clear();
        valide = false;
    }
    if (!valide) avviso(MsgStampanteNonValida);
    return valide;
}

QString TStOrdCForm::StampanteAzione() const
{
    // The order printer comes first, then the document printer, then the system default.
    // VerificaStampanti has already cleared any invalid printer.
    if (!StampanteOrdC.isEmpty()) return StampanteOrdC;
    if (!StampanteDefaultDoc.isEmpty()) return StampanteDefaultDoc;
    return StampanteSistema;
}

int TStOrdCForm::ChiamateAzione(TAzione Azione) const
{
    switch (Azione) {
    case TAzione::Stampa:
    // NCopie of zero or less makes zero calls. ChiamaLibreria then builds no text and reports
    // success.
    case TAzione::MailConXls: return NCopie > 0 ? NCopie : 0;
    default: return 1;
    }
}

bool TStOrdCForm::SettaStampantePredefinita(const QString& Stampante)
{
    // Kept in DispositivoStampa as written, after the same truncation used when reading.
    DispositivoStampa = Stampante.left(LunghezzaDispositivo);
    // Every reader opens the profile file afresh: nothing more is needed
    // for the change to be seen.
    return fw::platform::Profile::writeProfileString(Sezione, Chiave, DispositivoStampa);
}

bool TStOrdCForm::SettaCheckStampato()
{
    try {
        QueryAux3.close();
        QueryAux3.sql().clear();
        QueryAux3.sql().add(QStringLiteral("UPDATE ORDC SET STAMPATO='1'"));
        QueryAux3.sql().add(QStringLiteral("WHERE ID=") + Letterale(IDOrdine));
        QueryAux3.execSQL();
        // This commit also makes durable any archive rows pending on IBTransaction1, which is why
        // the flag is cleared with it.
        PTabX->IBTransaction1->commitRetaining();
        m_righeArchivioPendenti = false;
        return true;
    } catch (const std::exception&) {
        errore(MsgErroreStampato);
        return false;
    }
}

void TStOrdCForm::ConsolidaArchivio()
{
    if (!m_righeArchivioPendenti) return;
    // Cleared before the commit, so a failed commit is rolled back and reported once, not
    // attempted again on the next action.
    m_righeArchivioPendenti = false;
    try {
        PTabX->IBTransaction1->commitRetaining();
    } catch (const std::exception&) {
        try {
            // A failure of the rollback is swallowed, so that the error message still appears.
            PTabX->IBTransaction1->rollbackRetaining();
        } catch (...) {
        }
        errore(MsgErroreArchivio);
    }
}

bool TStOrdCForm::ControlliMailConXls()
{
    const QString cartella = PTabX->GetV(QStringLiteral("PercorsoFilePDF"));
    const QString locale = fw::platform::findCaseInsensitive(fw::platform::toLocalPath(cartella));
    // The folder must be set and must exist as a directory once made local, matched without regard
    // to case.
    if (cartella.isEmpty() || !QFileInfo(locale).isDir()) {
        avviso(MsgMancaPercorso);
        return false;
    }
    if (PTabX->GetV(QStringLiteral("NomeFilePDF")).isEmpty()) {
        avviso(MsgMancaNome);
        return false;
    }
    return true;
}

TStOrdCForm::TEsitoLibreria TStOrdCForm::ChiamaLibreria(TAzione Azione)
{
    fw::platform::Library libreria;
    // A missing DLL or entry point gives NonRaggiunta with no message. EseguiAzione treats it like
    // a failure.
    if (!libreria.load(QStringLiteral("StCb.dll"))) return TEsitoLibreria::NonRaggiunta;
    auto funzione = libreria.function<TShowStCb11UniFormD>("ShowStCb11UniFormD");
    if (!funzione) {
        libreria.release();
        return TEsitoLibreria::NonRaggiunta;
    }
    // The text (and with it the archive rows) only for a library that will read it.
    const int chiamate = ChiamateAzione(Azione);
    // The text is converted to Windows-1252 once and reused for every copy.
    const QByteArray testo = chiamate > 0 ? fw::toWin1252(TestoParametri(Azione)) : QByteArray();
    const int32_t utente = PTabX->GetNumUser();
    bool riuscita = true;
    for (int i = 0; i < chiamate; ++i) {
        int32_t r = 0;
        try {
            // An exception thrown across the call counts as a zero result. The first zero stops
            // the remaining copies.
            r = funzione(utente, 0, testo.constData());
        } catch (...) {
            r = 0;
        }
        if (r == 0) {
            riuscita = false;
            break;
        }
    }
    const bool rilasciata = libreria.release();
    // A failed release shows the error but still returns Riuscita when every call succeeded.
    if (!riuscita || !rilasciata) errore(MsgErroreDll);
    return riuscita ? TEsitoLibreria::Riuscita : TEsitoLibreria::Fallita;
}

bool TStOrdCForm::EseguiAzione(TAzione Azione)
{
    // The default printer is switched for this action only and put back on
    // every way out, also when an error escapes.
    struct Ripristino {
        TStOrdCForm* form;
        bool attivo = false;
        ~Ripristino()
        {
            if (attivo) form->SettaStampantePredefinita(form->StampanteSistema);
        }
    } ripristino{this};
    const QString stampante = StampanteAzione();
    // The switch happens only when the printer differs from the system default, so the destructor
    // has nothing to restore otherwise.
    if (stampante != StampanteSistema) {
        ripristino.attivo = true;
        SettaStampantePredefinita(stampante);
    }

    TEsitoLibreria esito = TEsitoLibreria::NonRaggiunta;
    // PopolaTabelle runs before the file checks, so for MailConXls the tables are filled even when
    // the path or name is missing.
    if (PopolaTabelle() && (Azione != TAzione::MailConXls || ControlliMailConXls())) esito = ChiamaLibreria(Azione);

    // Printed only when the library did the work; archive rows written for
    // this action are made durable either way.
    if (esito == TEsitoLibreria::Riuscita) return SettaCheckStampato();
    ConsolidaArchivio();
    return false;
}

void TStOrdCForm::ButtonStampaClick() { EseguiAzione(TAzione::Stampa); }
void TStOrdCForm::ButtonAnteprimaClick() { EseguiAzione(TAzione::Anteprima); }
void TStOrdCForm::ButtonStampaMultiOpzClick() { EseguiAzione(TAzione::StampaMultiOpz); }
void TStOrdCForm::ButtonEditaClick() { EseguiAzione(TAzione::EditaReport); }
void TStOrdCForm::ButtonMailConPdfClick() { EseguiAzione(TAzione::MailConPdf); }
void TStOrdCForm::ButtonMailConXlsClick() { EseguiAzione(TAzione::MailConXls); }

void TStOrdCForm::ButtonChiudiClick()
{
    // FormClose is guarded by m_chiuso, so it runs once even if both paths reach it.
    if (m_view && m_view->isVisible()) m_view->close();   // its closing runs FormClose
    else FormClose();
}

void TStOrdCForm::SettaEditRighePerPag(int Valore)
{
    EditRighePerPag = QString::number(qBound(MinRighePerPag, Valore, MaxRighePerPag));
    EditRighePerPagChange();
}

void TStOrdCForm::EditRighePerPagChange()
{
    // Text that is not a whole number gives 25.
    RighePerPagina = intero(EditRighePerPag, 25);
}

void TStOrdCForm::CheckMettiUbicazioniClick()
{
    // Overrides any line-specific report chosen in Inizializzazione.
    NomeReport = PTabX->GetV(CheckMettiUbicazioni ? QStringLiteral("StOrdULST") : QStringLiteral("StOrdCLST"));
}

void TStOrdCForm::FormClose()
{
    if (m_chiuso) return;
    m_chiuso = true;
    const QString nomeRighe = QStringLiteral("NumeroRigheOrdCPerPagina");
    if (PTabX->GetV(QStringLiteral("SalvaNRigheReport")) == QLatin1String("quindal"))
        PTabX->ScriviParametroQuindal(PTabX->GetDitta(), nomeRighe, EditRighePerPag);
    else
        PDocF->SettaValoreTabX(nomeRighe, EditRighePerPag, true);
    PDocF->SettaValoreTabX(QStringLiteral("MettiPrezziORDC"), CheckMettiPrezzi ? QStringLiteral("1") : QStringLiteral("0"), true);
    PDocF->SettaValoreTabX(QStringLiteral("MettiUbicazioniORDC"),
                           CheckMettiUbicazioni ? QStringLiteral("1") : QStringLiteral("0"), true);
    // Drops the print tables created in Inizializzazione.
    EliminaTabelle();
}

// ---- View ----

TStOrdCView* TStOrdCForm::CreaView()
{
    // The view is created once and refreshed with aggiorna on every Show or ShowModal.
    if (!m_view) m_view = std::make_unique<TStOrdCView>(this);
    m_view->aggiorna();
    return m_view.get();
}

void TStOrdCForm::Show() { CreaView()->show(); }

int TStOrdCForm::ShowModal()
{
    // Nobody to close it: the window would wait for ever.
    if (!fw::ui::dialoghiInterattivi()) return QDialog::Rejected;
    return CreaView()->exec();
}
