# The game's files compiled on their own, outside the unity batches
# (varnok_unity): each defines a name private to the file (in an anonymous
# namespace, static, a constant, an alias, a file-scope using-directive or a
# macro) that a batch-mate names or declares too; in one batch the two would
# clash or, worse, quietly change which function a call reaches. What is
# left here is private by nature: each file's own helpers of a common name
# (its registration table, its record layout, its module block). CI keeps the
# list current:
#     python3 scripts/unity-clashes.py --check-skip
# fails when two files of one batch clash, and when a listed file clashes
# with no file of its folder; --propose-skip prints the list shrunk.
set(VARNOK_UNITY_SKIP
    competitions/competition_rankings.cpp
    economy/finance_ledger.cpp
    economy/player_price.cpp
    engine3d/core/d3d9_camera.cpp
    engine3d/core/d3d9_im2d.cpp
    engine3d/core/d3d9_raster.cpp
    engine3d/core/d3d9_raster_convert.cpp
    engine3d/core/d3d9_raster_render.cpp
    engine3d/core/d3d9_skin_node.cpp
    engine3d/core/d3d9_vertex_buffer.cpp
    engine3d/core/d3d9_video_modes.cpp
    engine3d/core/d3d9_world_access.cpp
    engine3d/core/d3d9_world_nodes.cpp
    engine3d/core/image_files.cpp
    engine3d/core/plugin_registry_stream.cpp
    engine3d/core/stream.cpp
    engine3d/core/texture.cpp
    engine3d/core/vector.cpp
    engine3d/world/material.cpp
    engine3d/world/material_effects_bump.cpp
    engine3d/world/material_effects_stream.cpp
    engine3d/world/mesh_stream.cpp
    engine3d/world/model_preview.cpp
    engine3d/world/native_data_stream.cpp
    engine3d/world/polygon_strips.cpp
    frontend/club_fields.cpp
    frontend/club_money_fields.cpp
    frontend/inbox_fields.cpp
    frontend/match_list_fields.cpp
    frontend/match_view.cpp
    frontend/player_fields.cpp
    frontend/save_slots.cpp
    frontend/tactics_page.cpp
    frontend/team_tactics_fields.cpp
    frontend/training_page.cpp
    inbox/derived_selectors.cpp
    inbox/message_handler_pairs.cpp
    inbox/scripts/actions_bids.cpp
    inbox/scripts/actions_loans.cpp
    inbox/scripts/actions_players.cpp
    inbox/scripts/actions_situation.cpp
    inbox/scripts/actions_staff.cpp
    inbox/scripts/actions_user.cpp
    inbox/standing/standing_reactions.cpp
    match/live/shoot_out_handlers.cpp
    match/live/shot_at_goal.cpp
    match/live/stoppage_handlers.cpp
    match/quick_discipline.cpp
    match/quick_projection.cpp
    match/quick_shootout.cpp
    match/quick_side.cpp
    match/quick_side_entries.cpp
    match/quick_team_sheet.cpp
    people/staff.cpp
    platform/d3d9/d3dx9_shader.cpp
    platform/d3d9/pixel_program.cpp
    platform/d3d9/soft_raster.cpp
    platform/d3d9/soft_raster_vertex.cpp
    platform/d3d9/vertex_program.cpp
    ui/elements/particle_group.cpp
    ui/elements/text_field.cpp
    ui/elements/tree_menu_draw.cpp
    ui/runtime/event.cpp
    ui/runtime/field_request_cases.cpp)
