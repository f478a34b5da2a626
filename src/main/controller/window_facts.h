#pragma once
// What the windows see of the controller and the local store, and what their
// handlers ask of the controller: taken and carried out where the controller
// lives.

#include <cstdint>
#include <functional>

#include "base/owned_threads.h"
#include "history/local_store.h"
#include "main_window/facts.h"

namespace talvo::main::controller {

class Controller;

main_window::ControllerFacts controller_facts(const Controller& c);
main_window::StoreFacts store_facts(const history::LocalStore& store);
void apply_ask(Controller& c, main_window::Ask what, std::uint8_t value);
// The rail's billing asks: open the portal (0) or the checkout (1), or stop
// waiting for a checkout.
void apply_billing_ask(history::LocalStore& store, main_window::Ask what, std::uint8_t value);
// The pages' requests (page_requests.cpp); their answers go to `Controller::page_answers`.
void apply_page_request(Controller& c, main_window::PageRequest what);
// Hands a snippet change to the store; the start or the refusal goes to `answers`.
void start_snippet_change(history::LocalStore& store, main_window::PageAnswers& answers,
                          const main_window::PageRequest& what);
// Sends a dictionary request over the store's account-service link on one of
// `threads`; `deliver` gets the answer there, or at once when there is no link.
void start_dictionary_request(const history::LocalStore& store, base::OwnedThreads& threads,
                              main_window::request::SyncDictionary r,
                              std::function<void(main_window::DictionaryAnswer)> deliver);
// Flips "Learn from my corrections" when it still reads `shown` and the store is not loading.
void flip_learn_corrections(history::LocalStore& store, bool shown);

}  // namespace talvo::main::controller
