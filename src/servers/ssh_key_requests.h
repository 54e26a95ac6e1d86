#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonObject>

// Requests about SSH key pairs (SshKeyPair records: id, name, private_key, public_key,
// create_time). Each sends through callBackend and returns the decoded reply; none shows
// anything. A private_key in a reply may be enciphered with the session key.

// ssh.search, no other field. Reply: ssh_list.
QCoro::Task<BackendReply> searchSshKeys();
// With an id above 0: ssh.update with the whole map and ssh_id = id (how a pair is renamed; the
// keys go back as they were received). Otherwise ssh.add with the map, after two local checks
// that answer without a request: an empty name gives {code "-1", msg "请输入密钥对名称"}, an empty
// private_key {code "-1", msg "RSA私钥不正确"}. Reply: ssh (the saved pair).
QCoro::Task<BackendReply> saveSshKey(QJsonObject form);
// rsa.make, no other field: the back-end generates a pair. Reply: private_key, public_key.
QCoro::Task<BackendReply> makeRsaKeyPair();
// ssh.delete.
QCoro::Task<BackendReply> deleteSshKey(qint64 sshId);
