#pragma once

#include "json/DecodingError.h"

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why an operation of the authentication service's client failed. The first four kinds are the
// client's own; the others carry the error of the layer below unchanged.
class HankoError
{
public:
    enum class Kind {
        httpError,           // a status other than 200 whose body is {"code", "message"}
        invalidResponse,     // the reply is not an HTTP response
        invalidResponseType, // the same, for the reply a session token is taken from
        noJwt,               // neither the token header nor a matching cookie
        session,             // no reply arrived: connection, time-out, abort
        decoding,            // the body is not the record it should be
        insecureBaseURL,     // refused before sending: neither https nor a loopback host
    };

    static HankoError httpError(qint64 code, QString message);
    static HankoError invalidResponse() { return HankoError(Kind::invalidResponse); }
    static HankoError invalidResponseType() { return HankoError(Kind::invalidResponseType); }
    static HankoError noJwt() { return HankoError(Kind::noJwt); }
    static HankoError session(QNetworkReply::NetworkError error, QString description);
    static HankoError decoding(superjson::DecodingError error);
    static HankoError insecureBaseURL() { return HankoError(Kind::insecureBaseURL); }

    Kind kind() const { return m_kind; }
    // httpError: the service's error code and message, both present; session: the network
    // layer's text as the message.
    std::optional<qint64> code() const { return m_code; }
    std::optional<QString> message() const { return m_message; }
    // session: the network layer's error.
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    // decoding: the decoder's error, with the path of the member that failed.
    const std::optional<superjson::DecodingError> &decodingError() const { return m_decodingError; }

    // One line for logs and test output, e.g. "httpError(404, user not found)".
    QString description() const;

private:
    explicit HankoError(Kind kind) : m_kind(kind) { }

    Kind m_kind;
    std::optional<qint64> m_code;
    std::optional<QString> m_message;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    std::optional<superjson::DecodingError> m_decodingError;
};

// The record an operation completes with, or the error it failed with.
template <class T>
class HankoResult
{
public:
    HankoResult(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    HankoResult(HankoError error) : m_state(std::in_place_index<1>, std::move(error)) { }

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }
    T &operator*() { return std::get<0>(m_state); }
    const T &operator*() const { return std::get<0>(m_state); }
    T *operator->() { return &std::get<0>(m_state); }
    const T *operator->() const { return &std::get<0>(m_state); }
    // Precondition: no value.
    const HankoError &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, HankoError> m_state;
};
