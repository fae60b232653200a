// The list engine's calls. A job keeps its options, its variables and fields
// and, between LlPrintWithBoxStart and LlPreviewDeleteFiles, its print (see
// Stampa.h). With a real display the preview opens in a print preview
// window; without one (unattended runs, tests) it is written to
// "CM32L6Spool/<project name>.pdf" beside the library, replacing the
// previous copy ("<project name>-2.pdf" and on while another print of the
// same project is being written, see Uscita.h), with the preview's status
// line (what was done to fit the page, see Adattamento.h) in
// "<project name>.txt" when there is one. The calls come from the
// user-interface thread.
#include "CM32L6.h"
#include "Disegnatore.h"
#include "Impaginazione.h"
#include "Stampa.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Traduzione.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>

using namespace cm32l6;

namespace {

struct Definizioni {
    QList<NomeDefinito> ordine;
    QHash<QString, Valore> valori;

    void azzera()
    {
        ordine.clear();
        valori.clear();
    }
    void definisci(const QString& nome, const QString& valore, int32_t tipo)
    {
        if (!valori.contains(nome)) ordine.append(NomeDefinito{nome, tipo});
        else
            for (NomeDefinito& n : ordine)
                if (n.nome == nome) n.tipo = tipo;
        valori.insert(nome, Valore::definito(valore, tipo));
    }
    std::optional<Valore> valore(const QString& nome) const
    {
        const auto it = valori.constFind(nome);
        return it == valori.constEnd() ? std::nullopt : std::optional<Valore>(*it);
    }
};

struct Lavoro {
    std::map<int32_t, intptr_t> opzioni;
    CM32L6_CALLBACK richiamo = nullptr;
    Definizioni variabili, campi;
    std::unique_ptr<Stampa> stampa;   // from its start until the preview files are deleted

    // Fields first in the table, variables first elsewhere.
    Cerca cercaCampi() const
    {
        return [this](const QString& n) { auto v = campi.valore(n); return v ? v : variabili.valore(n); };
    }
    Cerca cercaVariabili() const
    {
        return [this](const QString& n) { auto v = variabili.valore(n); return v ? v : campi.valore(n); };
    }
};

std::map<int32_t, Lavoro> lavori;
int32_t prossimo = 0;
QString ultimoGuasto;   // what the last OUTPUT_FAILED was about, for LlGetErrortext

// A print call's result; an output failure keeps its path and reason.
int32_t risposta(const Lavoro& l, int32_t r)
{
    if (r == OUTPUT_FAILED && l.stampa) ultimoGuasto = l.stampa->errore();
    return r;
}

Lavoro* trova(int32_t job)
{
    auto it = lavori.find(job);
    return it == lavori.end() ? nullptr : &it->second;
}

QString testo(const char* s)
{
    return s ? fw::fromWin1252(s, int(strnlen(s, 65536))) : QString();
}

QString percorso(const char* file)
{
    return fw::platform::findCaseInsensitive(fw::platform::toLocalPath(testo(file)));
}

// A window can be shown; the host's Qt dialogs then speak Italian.
bool conSchermo()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString piattaforma = QGuiApplication::platformName();
    if (piattaforma == QLatin1String("offscreen") || piattaforma.startsWith(QLatin1String("minimal"))) return false;
    fw::ui::installaTraduzioneItaliana();
    return true;
}

QWidget* finestra(intptr_t w)
{
    return reinterpret_cast<QWidget*>(w);
}

// Every call answers a negative number instead of letting anything escape.
template <class T, class F> T protetto(T errore, F&& f)
{
    try {
        return f();
    } catch (...) {
        return errore;
    }
}

// A call on an open job.
template <class F> int32_t conLavoro(int32_t job, F&& f)
{
    return protetto<int32_t>(BAD_JOB, [&]() -> int32_t {
        Lavoro* l = trova(job);
        return l ? f(*l) : BAD_JOB;
    });
}

} // namespace

extern "C" {

int32_t LlJobOpen(int32_t language)
{
    return protetto<int32_t>(BAD_JOB, [&]() -> int32_t {
        if (language < LANGUAGE_DEFAULT || language > 41) return BAD_JOB;
        while (lavori.count(prossimo)) prossimo = prossimo == INT32_MAX ? 0 : prossimo + 1;
        lavori[prossimo] = Lavoro{};
        return prossimo++;
    });
}

int32_t LlJobClose(int32_t job)
{
    return protetto<int32_t>(BAD_JOB, [&] {
        if (!lavori.erase(job)) return BAD_JOB;
        malloc_trim(0);
        return 0;
    });
}

int32_t LlSetOption(int32_t job, int32_t option, intptr_t value)
{
    return conLavoro(job, [&](Lavoro& l) {
        l.opzioni[option] = value;
        return 0;
    });
}

intptr_t LlGetOption(int32_t job, int32_t option)
{
    return protetto<intptr_t>(0, [&]() -> intptr_t {
        const Lavoro* l = trova(job);
        if (!l) return 0;
        const auto it = l->opzioni.find(option);
        return it == l->opzioni.end() ? 0 : it->second;
    });
}

int32_t LlSetNotificationCallback(int32_t job, CM32L6_CALLBACK callback)
{
    return conLavoro(job, [&](Lavoro& l) {
        l.richiamo = callback;
        return 0;
    });
}

int32_t LlSetDlgboxMode(uint32_t)
{
    return 0;
}

int32_t LlSetDebug(int32_t)
{
    return 0;
}

int32_t LlDefineVariableStart(int32_t job)
{
    return conLavoro(job, [&](Lavoro& l) {
        l.variabili.azzera();
        return 0;
    });
}

int32_t LlDefineFieldStart(int32_t job)
{
    return conLavoro(job, [&](Lavoro& l) {
        l.campi.azzera();
        return 0;
    });
}

int32_t LlDefineVariableExt(int32_t job, const char* name, const char* value, int32_t type, int32_t)
{
    return conLavoro(job, [&](Lavoro& l) {
        const QString nome = testo(name).trimmed();
        if (nome.isEmpty()) return BAD_PARAMETER;
        l.variabili.definisci(nome, testo(value), type);
        return 0;
    });
}

int32_t LlDefineFieldExt(int32_t job, const char* name, const char* value, int32_t type, int32_t)
{
    return conLavoro(job, [&](Lavoro& l) {
        const QString nome = testo(name).trimmed();
        if (nome.isEmpty()) return BAD_PARAMETER;
        l.campi.definisci(nome, testo(value), type);
        return 0;
    });
}

int32_t LlPrintWithBoxStart(int32_t job, int32_t, const char* file, int32_t destination, int32_t, intptr_t window,
                            const char* boxTitle)
{
    return conLavoro(job, [&](Lavoro& l) {
        if (destination != DESTINATION_PREVIEW) return BAD_PARAMETER;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return NO_APPLICATION;
        Progetto p;
        const int32_t esito = p.leggi(percorso(file), nullptr);
        if (esito != 0) return esito;
        // A project naming what the caller did not define cannot be printed.
        for (const QString& n : p.nomiUsati())
            if (!l.campi.valore(n) && !l.variabili.valore(n)) return BAD_PROJECT;
        l.stampa.reset();
        const QString cartella = fw::platform::Library::folderOf(reinterpret_cast<const void*>(&LlPreviewDisplay)) +
                                 QStringLiteral("/CM32L6Spool");
        l.stampa = std::make_unique<Stampa>(p, conSchermo(), cartella, testo(boxTitle), finestra(window));
        const int32_t avvio = risposta(l, l.stampa->avvia());
        if (avvio != 0) l.stampa.reset();
        return avvio;
    });
}

int32_t LlPrintSetOption(int32_t job, int32_t, int32_t)
{
    return conLavoro(job, [](Lavoro&) { return 0; });
}

int32_t LlPrintOptionsDialog(int32_t job, intptr_t, const char*)
{
    // The preview offers the printer and its settings: nothing to ask here.
    return conLavoro(job, [](Lavoro& l) { return l.stampa ? 0 : BAD_JOB; });
}

int32_t LlPrint(int32_t job)
{
    return conLavoro(job, [](Lavoro& l) { return l.stampa ? risposta(l, l.stampa->pagina(l.cercaVariabili())) : BAD_JOB; });
}

int32_t LlPrintFields(int32_t job)
{
    return conLavoro(job, [](Lavoro& l) { return l.stampa ? risposta(l, l.stampa->righe(l.cercaCampi())) : BAD_JOB; });
}

int32_t LlPrintFieldsEnd(int32_t job)
{
    return conLavoro(job, [](Lavoro& l) { return l.stampa ? risposta(l, l.stampa->fineTabella()) : BAD_JOB; });
}

int32_t LlPrintSetBoxText(int32_t job, const char* text, int32_t percent)
{
    return conLavoro(job, [&](Lavoro& l) {
        if (l.stampa) l.stampa->testoBox(testo(text), percent);
        return 0;
    });
}

int32_t LlPrintEnd(int32_t job, int32_t)
{
    return conLavoro(job, [](Lavoro& l) { return l.stampa ? risposta(l, l.stampa->fine()) : BAD_JOB; });
}

int32_t LlPreviewDisplay(int32_t job, const char* file, const char*, intptr_t window)
{
    return conLavoro(job, [&](Lavoro& l) {
        if (!l.stampa || l.stampa->stampando()) return BAD_JOB;
        QString nome = QFileInfo(fw::platform::toLocalPath(testo(file))).completeBaseName();
        if (nome.isEmpty()) nome = QFileInfo(l.stampa->progetto().file).completeBaseName();
        return risposta(l, l.stampa->mostra(nome, finestra(window)));
    });
}

int32_t LlPreviewDeleteFiles(int32_t job, const char*, const char*)
{
    return conLavoro(job, [](Lavoro& l) {
        l.stampa.reset();
        malloc_trim(0);   // what the print took goes back to the system, not only to the heap
        return 0;
    });
}

int32_t LlGetErrortext(int32_t error, char* buffer, uint32_t size)
{
    return protetto<int32_t>(BAD_PARAMETER, [&]() -> int32_t {
        if (!buffer || size == 0) return BAD_PARAMETER;
        QString t;
        switch (error) {
        case OUTPUT_FAILED: t = ultimoGuasto; break;
        case FILE_NOT_FOUND: t = QStringLiteral("File del progetto non trovato"); break;
        case BAD_PROJECT: t = QStringLiteral("Progetto non valido"); break;
        case CANCELLED: t = QStringLiteral("Stampa annullata"); break;
        default: break;
        }
        const QByteArray b = fw::toWin1252(t).left(qsizetype(size) - 1);
        std::memcpy(buffer, b.constData(), size_t(b.size()));
        buffer[b.size()] = '\0';
        return 0;
    });
}

int32_t LlSelectFileDlgTitleEx(int32_t job, intptr_t window, int32_t, char* buffer)
{
    return conLavoro(job, [&](Lavoro&) {
        if (!buffer) return BAD_PARAMETER;
        if (!conSchermo()) return CANCELLED;
        const QString attuale = fw::platform::toLocalPath(testo(buffer));
        const QString scelto = QFileDialog::getOpenFileName(finestra(window), QStringLiteral("Apri report"), attuale,
                                                            QStringLiteral("Report (*.lst *.LST)"));
        if (scelto.isEmpty()) return CANCELLED;
        const QByteArray b = fw::toWin1252(QDir::toNativeSeparators(scelto));
        if (b.size() >= FILE_BUFFER) return BAD_PARAMETER;
        std::memcpy(buffer, b.constData(), size_t(b.size()) + 1);
        return 0;
    });
}

int32_t LlDefineLayout(int32_t job, intptr_t window, const char* title, int32_t, const char* file)
{
    return conLavoro(job, [&](Lavoro& l) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return NO_APPLICATION;
        fw::ui::installaTraduzioneItaliana();
        const QString progetto = percorso(file);
        if (progetto.isEmpty()) return BAD_PARAMETER;
        Disegnatore d(testo(title), progetto, l.variabili.ordine, l.campi.ordine, finestra(window));
        return d.exec() == QDialog::Accepted ? 0 : CANCELLED;
    });
}

} // extern "C"
