-- Waiting for a message that never comes: the driver fails after its timeout
-- with the tail of the message trace (which holds the one message sent) and a
-- screenshot, and the process ends.
KVFMessages:sendMessage("update_buttons", KVFDirector, { reason = "before the wait" })
waitMessage("show_map_LDR", 3)
