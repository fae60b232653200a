#pragma once
// Signs of life on long work: the busy cursor, and a progress dialog with
// "Annulla" that the work asks at each step whether to go on.
//
// Like the message boxes, progress goes through a service: the program shows
// a QProgressDialog; tests install a recorder that keeps every step and can
// cancel at a chosen one. Without a display nothing is shown and nothing is
// cancelled (a signal asking the program to end still cancels).
#include <QString>
#include <QStringList>

namespace fw::ui {

// The busy cursor for the life of the object; nested ones show one cursor.
class CursoreAttesa {
public:
    CursoreAttesa();
    ~CursoreAttesa();
    CursoreAttesa(const CursoreAttesa&) = delete;
    CursoreAttesa& operator=(const CursoreAttesa&) = delete;
private:
    bool m_attivo = false;
};

class ProgressService {
public:
    virtual ~ProgressService() = default;
    // A new piece of work: its text and the number of steps (0 = unknown).
    virtual void inizio(const QString& testo, qint64 totale) = 0;
    // Reached step `fatto`; false when the person asked to stop.
    virtual bool passo(qint64 fatto) = 0;
    virtual void fine() = 0;
};

// One piece of long work. The dialog opens with the object (after a short
// delay, so quick work shows nothing) and closes with it. The busy cursor is
// on for the whole work.
class Avanzamento {
public:
    Avanzamento(const QString& testo, qint64 totale);
    ~Avanzamento();
    Avanzamento(const Avanzamento&) = delete;
    Avanzamento& operator=(const Avanzamento&) = delete;
    // Records the step; false once the person pressed "Annulla" (and ever after).
    bool passo(qint64 fatto);
    bool annullato() const { return m_annullato; }

    static void install(ProgressService* s);   // nullptr restores the default (Qt)
    static ProgressService* current();
private:
    CursoreAttesa m_cursore;
    ProgressService* m_servizio;
    bool m_annullato = false;
};

// QProgressDialog with "Annulla"; shows only with a display.
class QtProgressService : public ProgressService {
public:
    ~QtProgressService() override;
    void inizio(const QString& testo, qint64 totale) override;
    bool passo(qint64 fatto) override;
    void fine() override;
private:
    class Dialogo;
    Dialogo* m_dialogo = nullptr;
    qint64 m_totale = 0;
    int m_livello = 0;
};

// Keeps every piece of work and its last step; cancels when a step reaches
// `annullaAlPasso` (negative: never).
class ProgressRecorder : public ProgressService {
public:
    ProgressRecorder();              // installs itself
    ~ProgressRecorder() override;    // restores the previous service
    void inizio(const QString& testo, qint64 totale) override;
    bool passo(qint64 fatto) override;
    void fine() override;
    qint64 annullaAlPasso = -1;
    QStringList testi;          // each piece of work's text, in order
    qint64 ultimoPasso = -1;    // the last step reported
    int passi = 0;              // steps reported in all
    int aperti = 0;             // pieces of work begun and not yet ended
private:
    ProgressService* m_prev;
};

} // namespace fw::ui
