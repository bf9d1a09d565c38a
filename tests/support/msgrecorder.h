/*
 * Replaces the message-box handler with a recorder for as long as the object lives, and removes
 * the handler on destruction. Tests read `messages`, `texts()` or `lastText()`, and queue answers
 * in `answers` before the box appears.
 */
#pragma once

#include "widgets/msg.h"

#include <QStringList>
#include <deque>
#include <vector>

// Records every message box while it lives, answering each with the next
// queued answer (OK when none is queued).
class MsgRecorder
{
public:
    MsgRecorder()
    {
        Msg::setHandler([this](const Msg::Message &m) {
            messages.push_back(m);
            // With nothing queued, a Yes/No or Yes/No/Cancel box is answered Yes; any other box is
            // answered Ok.
            if (answers.empty())
                return m.buttons == Msg::Buttons::YesNo || m.buttons == Msg::Buttons::YesNoCancel ? Msg::Answer::Yes
                                                                                                   : Msg::Answer::Ok;
            const Msg::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MsgRecorder() { Msg::setHandler({}); }
    MsgRecorder(const MsgRecorder &) = delete;
    MsgRecorder &operator=(const MsgRecorder &) = delete;

    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : messages)
            out << m.text;
        return out;
    }
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    // Only the recorded messages are cleared; queued answers remain.
    void clear() { messages.clear(); }

    std::vector<Msg::Message> messages;
    std::deque<Msg::Answer> answers;
};
