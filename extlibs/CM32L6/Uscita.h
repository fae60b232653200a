#pragma once
// The PDF that a print without a display writes into the spool folder. The
// pages go to "<name>.pdf.parziale" and the file takes its name
// "<name>.pdf" only when it is whole, so that no file under that name is
// ever a part of a print. A print claims its name for as long as it writes
// (an advisory lock on the partial file, seen by every process): a print
// that starts while another one writes the same project's PDF takes
// "<name>-2.pdf" (then -3, ...) instead, and the two never write the same
// file. Claiming a name removes the copy an earlier print left under it:
// a stopped print leaves nothing there that looks like its output.
#include <QFile>
#include <QString>
#include <memory>

namespace cm32l6 {

class Uscita {
public:
    Uscita() = default;
    ~Uscita();   // what was not put in place is removed
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;

    // Makes the folder and claims the first free name for `nome`; false,
    // with the reason in errore(), when the folder or the file cannot be made.
    bool apri(const QString& cartella, const QString& nome);
    QIODevice* file();
    // What was written so far is on its way to the disk; false with errore() when not.
    bool scritto();
    // The whole PDF in its place, with the status line beside it ("<name>.txt",
    // only when there is one); false with errore().
    bool completa(const QString& avviso);
    // Removes what was written: a stopped or failed print.
    void scarta();
    QString nome() const { return m_nome; }
    QString pdf() const { return m_base + QStringLiteral(".pdf"); }
    // "Impossibile scrivere <path>: <reason>", empty while nothing failed.
    QString errore() const { return m_errore; }

private:
    bool fallito(const QString& percorso, const QString& motivo);
    void chiudi();

    QString m_nome;
    QString m_base;        // folder and name, without extension
    QString m_parziale;
    std::unique_ptr<QIODevice> m_file;   // straight to the file, keeping the system's reason of a failure
    int m_fd = -1;
    bool m_completa = false;
    QString m_errore;
};

} // namespace cm32l6
