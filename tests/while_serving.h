#pragma once
// Runs a blocking client on a thread of its own while the test's thread serves the toolkit's
// events, for tests of a server that lives on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

namespace kvc::testing_support {

template <typename T> T WhileServing(std::function<T()> client) {
    T result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = client(); }));
    thread->start();
    QElapsedTimer clock;
    clock.start();
    while (!thread->isFinished() && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    thread->wait();
    return result;
}

} // namespace kvc::testing_support
