-- The message types of the game's message bus: the director registers every
-- one of them at start-up and after each change of location.
return {
  "BGD_turn_off_music", "BGD_turn_on_music", "CPN_bind_layer", "CPN_hide_info", "CPN_hide_scroll",
  "CPN_ho_found", "CPN_item_in_INV", "CPN_lock_buttons", "CPN_lock_click", "CPN_put_item_in_INV",
  "CPN_show_INV", "CPN_show_info", "CPN_show_info_string", "CPN_show_scroll", "CPN_unbind_layer",
  "CPN_unlock_buttons", "CPN_unlock_click", "FGD_hide_anim", "FGD_hide_item", "FGD_pause_anims",
  "FGD_show_anim", "FGD_show_item", "HST_full_lock", "HST_full_unlock", "HST_lock_click",
  "HST_lock_click_for_HOG", "HST_unlock_click", "HST_unlock_click_for_HOG", "PFX_hide", "PFX_show",
  "POP_show_RES", "activate", "activate_CAT", "activate_HST", "activate_scene_CAT",
  "activate_scene_HST", "csr_catch_item", "csr_change_state", "csr_check_item", "csr_holds_item",
  "csr_holds_item_respond", "csr_item_caught", "csr_item_checked", "csr_item_returned", "csr_remove_item",
  "csr_return_item", "deactivate", "deactivate_CAT", "deactivate_HST", "disable_user_change",
  "found_REC", "get_hint_loc", "get_sHint_loc", "goto_scene", "hide_TUT_bubble",
  "hide_curtain", "open_CKG", "open_COL", "open_HOF", "open_HON",
  "open_HOS", "open_HOT", "open_HST", "open_IFO", "open_MNG",
  "open_ZOM", "petrificate", "recipe_cooked", "recipe_renew", "resurrect",
  "return_hint_loc", "return_sHint_loc", "run_sHint", "scene_PFX_show", "show_CAT",
  "show_CSC", "show_DIA", "show_PopUp_with_result", "show_TUT_CKG", "show_TUT_MNG",
  "show_TUT_ZOM", "show_TUT_bubble", "show_curtain", "show_items", "show_map_LDR",
  "swap_TUT_bubbles", "update_DIA", "update_ELI", "update_REC", "update_buttons",
}
