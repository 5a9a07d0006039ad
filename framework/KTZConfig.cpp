/*
 * Keeps a configuration as four singly linked lists, each grown at the front: one of declarations
 * and one for each value type. Three local templates walk all of them: FindNode matches a name,
 * DeleteList frees a chain and GetValue copies the value of a found node. Declarations and values
 * are kept apart, so checking that a value fits its declared type is left to the caller.
 */
#include "KTZConfig.h"

namespace ktz {
namespace ktzlib {

namespace {

template <class Node>
Node* FindNode(Node* head, const std::string& name) {
    for (Node* node = head; node != nullptr; node = node->GetNext()) {
        // The first match wins; because nodes are added at the front, a name added twice yields
        // the value added later.
        if (node->GetName() == name) {
            return node;
        }
    }
    return nullptr;
}

template <class Node>
void DeleteList(Node* head) {
    while (head != nullptr) {
        // Next is read before the node is deleted, because the node cannot be touched afterwards.
        Node* next = head->GetNext();
        delete head;
        head = next;
    }
}

template <class Node, class T>
int GetValue(Node* head, const std::string& name, T& value) {
    const Node* node = FindNode(head, name);
    if (node == nullptr) {
        return 1;
    }
    // The value is assigned only on success, so a caller can preset a default and keep it when the
    // name is absent.
    value = node->GetValue();
    return 0;
}

}  // namespace

KTZConfig::~KTZConfig() {
    DeleteList(pParameters);
    DeleteList(pIntegers);
    DeleteList(pDoubles);
    DeleteList(pStrings);
}

int KTZConfig::AddParameter(const std::string& name, unsigned int type) {
    if (type > kKTZParameterString) {
        return 1;
    }
    // Both checks run before allocating, so a refused declaration leaves the list untouched.
    if (FindParameter(name) != nullptr) {
        return 2;
    }
    pParameters = new KTZParameter(name, type, pParameters);
    return 0;
}

KTZParameter* KTZConfig::FindParameter(const std::string& name) const {
    return FindNode(pParameters, name);
}

void KTZConfig::AddInteger(const std::string& name, int value) {
    // There is no duplicate check: a second AddInteger for the same name hides the first, which
    // stays allocated until the destructor runs.
    pIntegers = new KTZIntegerParameter(name, value, pIntegers);
}

void KTZConfig::AddDouble(const std::string& name, double value) {
    pDoubles = new KTZDoubleParameter(name, value, pDoubles);
}

void KTZConfig::AddString(const std::string& name, const std::string& value) {
    pStrings = new KTZStringParameter(name, value, pStrings);
}

KTZIntegerParameter* KTZConfig::FindInteger(const std::string& name) const {
    return FindNode(pIntegers, name);
}

KTZDoubleParameter* KTZConfig::FindDouble(const std::string& name) const {
    return FindNode(pDoubles, name);
}

KTZStringParameter* KTZConfig::FindString(const std::string& name) const {
    return FindNode(pStrings, name);
}

bool KTZConfig::HasValue(const std::string& name) const {
    // Searches all three lists whatever type the name was declared with, so a value stored under
    // another type still counts.
    return FindInteger(name) != nullptr || FindDouble(name) != nullptr ||
           FindString(name) != nullptr;
}

int KTZConfig::GetInteger(const std::string& name, int& value) const {
    return GetValue(pIntegers, name, value);
}

int KTZConfig::GetDouble(const std::string& name, double& value) const {
    return GetValue(pDoubles, name, value);
}

int KTZConfig::GetString(const std::string& name, std::string& value) const {
    return GetValue(pStrings, name, value);
}

}  // namespace ktzlib
}  // namespace ktz
