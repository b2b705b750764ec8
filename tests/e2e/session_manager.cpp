// The smallest desktop session manager (X11R6 XSMP) for one program: it listens, prints
// "SESSION_MANAGER <address>" for the program's environment, registers the program with the
// first save every manager sends a new client (local state only), then on a line "logout" on
// its standard input asks for a logout's save (both kinds, shutdown, no interaction) and, once
// the program says it is done, tells it to die, as a desktop does at the end of a session.
// Prints "registered", "save done <1|0>" and "closed" as they happen; ends when the program
// has gone, or on end of input.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum ExitCode { program_gone = 0, cannot_listen = 1, input_ended = 2 };

// The one program this manager looks after.
struct Client {
    SmsConn connection = nullptr;
    IceConn ice = nullptr;
    bool logging_out = false;
    bool gone = false;
};

Client& clientOf(SmPointer data) { return *static_cast<Client*>(data); }

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// No authentication: the test's own private machine.
Bool allowAnyHost(char*) { return True; }

Status registerClient(SmsConn connection, SmPointer, char*) {
    char* id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    std::free(id);
    say("registered");
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void saveDone(SmsConn connection, SmPointer data, Bool success) {
    say(std::string("save done ") + (success ? "1" : "0"));
    if (clientOf(data).logging_out) SmsDie(connection);
}

void closeConnection(SmsConn connection, SmPointer data, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    clientOf(data).connection = nullptr;
    clientOf(data).gone = true;
    say("closed");
}

void interactRequest(SmsConn connection, SmPointer, int) { SmsInteract(connection); }
void ignoreInteractDone(SmsConn, SmPointer, Bool) {}
void ignoreSaveRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void ignorePhase2Request(SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); }
void ignoreProperties(SmsConn, SmPointer, int count, SmProp** props) {
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
}
void ignoreDeletes(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
void noProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status newClient(SmsConn connection, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
    clientOf(data).connection = connection;
    clientOf(data).ice = SmsGetIceConnection(connection);
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->save_yourself_done.manager_data = data;
    callbacks->close_connection.manager_data = data;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = ignoreInteractDone;
    callbacks->save_yourself_request.callback = ignoreSaveRequest;
    callbacks->save_yourself_phase2_request.callback = ignorePhase2Request;
    callbacks->save_yourself_done.callback = saveDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = ignoreProperties;
    callbacks->delete_properties.callback = ignoreDeletes;
    callbacks->get_properties.callback = noProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

}  // namespace

int main() {
    Client client;
    char error[256] = "";
    if (!SmsInitialize("battues-test", "1.0", newClient, &client, allowAnyHost, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return cannot_listen;
    }
    int listen_count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&listen_count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return cannot_listen;
    }
    for (int i = 0; i < listen_count; ++i) IceSetHostBasedAuthProc(listeners[i], allowAnyHost);
    char* address = IceComposeNetworkIdList(listen_count, listeners);
    say(std::string("SESSION_MANAGER ") + address);
    std::free(address);

    std::string input;
    while (!client.gone) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0}};
        for (int i = 0; i < listen_count; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (client.ice != nullptr) watched.push_back({IceConnectionNumber(client.ice), POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents != 0) {
            char bytes[64];
            const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (count <= 0) return input_ended;
            input.append(bytes, static_cast<std::size_t>(count));
            if (input.find("logout\n") != std::string::npos && client.connection != nullptr &&
                !client.logging_out) {
                client.logging_out = true;
                SmsSaveYourself(client.connection, SmSaveBoth, True, SmInteractStyleNone, False);
            }
        }
        for (int i = 0; i < listen_count; ++i) {
            if (watched[1 + static_cast<std::size_t>(i)].revents == 0) continue;
            IceAcceptStatus status;
            IceConn accepted = IceAcceptConnection(listeners[i], &status);
            // The connection's own setup then runs through its messages, as any other.
            if (accepted != nullptr && client.ice == nullptr) client.ice = accepted;
        }
        if (client.ice != nullptr && watched.back().fd == IceConnectionNumber(client.ice) &&
            watched.back().revents != 0) {
            if (IceProcessMessages(client.ice, nullptr, nullptr) != IceProcessMessagesSuccess) {
                if (!client.gone) say("closed");
                client.gone = true;
            }
        }
    }
    IceFreeListenObjs(listen_count, listeners);
    return program_gone;
}
