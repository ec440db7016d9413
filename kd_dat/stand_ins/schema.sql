-- The tables of the recorder database.
--
-- References are not enforced: hosts store rows whose parent comes later or never, and delete texts that are still
-- named. Ids are reused (the largest + 1), so triggers remove whatever a new row of the same id must not inherit.
-- A REAL that is no key may be NULL, which is how SQLite stores a NaN; it reads back as 0.

PRAGMA auto_vacuum = INCREMENTAL;
PRAGMA journal_mode = WAL;

BEGIN;

CREATE TABLE global (
    version INTEGER NOT NULL
);
INSERT INTO global (version) VALUES (4301);

-- ---- Users ----------------------------------------------------------------------------------------------------------

CREATE TABLE user (
    user_id INTEGER NOT NULL,
    user_name TEXT NOT NULL COLLATE RTRIM,
    user_password BLOB NOT NULL,
    random_no INTEGER NOT NULL,
    user_level INTEGER NOT NULL,
    privilege INTEGER NOT NULL,
    PRIMARY KEY (user_name)
);
CREATE TRIGGER user_deleted AFTER DELETE ON user BEGIN
    DELETE FROM device_privilege WHERE user_id = OLD.user_id;
END;

CREATE TABLE device_privilege (
    privilege_id INTEGER PRIMARY KEY,
    user_id INTEGER,
    device_id INTEGER,
    group_id INTEGER NOT NULL,
    privilege INTEGER NOT NULL
);

-- ---- Communication --------------------------------------------------------------------------------------------------

CREATE TABLE card (
    card_id INTEGER PRIMARY KEY,
    card_name TEXT NOT NULL COLLATE RTRIM,
    card_adr INTEGER NOT NULL,
    type_nr INTEGER NOT NULL,
    int_ctltyp INTEGER NOT NULL,
    int_ctladr INTEGER NOT NULL,
    int_nr INTEGER NOT NULL,
    chip_nr INTEGER NOT NULL,
    state_wto8 INTEGER NOT NULL,
    active INTEGER NOT NULL,
    usart INTEGER NOT NULL,
    status_adr INTEGER NOT NULL
);

CREATE TABLE port (
    port_id INTEGER PRIMARY KEY,
    card_id INTEGER,
    ch_name TEXT NOT NULL COLLATE RTRIM,
    ch_adr INTEGER NOT NULL,
    modem_type INTEGER NOT NULL,
    modem_prot INTEGER NOT NULL,
    handshake INTEGER NOT NULL,
    baudrate INTEGER NOT NULL,
    datenbits INTEGER NOT NULL,
    stopbits INTEGER NOT NULL,
    paritaet INTEGER NOT NULL,
    pc_port INTEGER NOT NULL,
    x25_exist INTEGER NOT NULL
);

CREATE TABLE connection (
    connection_id INTEGER PRIMARY KEY,
    port_id INTEGER,
    trans_type INTEGER NOT NULL,
    handshake INTEGER NOT NULL,
    baudrate INTEGER NOT NULL,
    datenbits INTEGER NOT NULL,
    stopbits INTEGER NOT NULL,
    parity INTEGER NOT NULL,
    modem_type INTEGER NOT NULL,
    modem_prot INTEGER NOT NULL,
    address TEXT NOT NULL,
    v24_network INTEGER NOT NULL,
    v24_network_adr TEXT NOT NULL
);

CREATE TABLE auto_time (
    auto_t_id INTEGER PRIMARY KEY,
    start_t TEXT NOT NULL,
    end_t TEXT NOT NULL
);

-- ---- Topology -------------------------------------------------------------------------------------------------------

CREATE TABLE region (
    region_id INTEGER PRIMARY KEY,
    region_name TEXT NOT NULL COLLATE RTRIM
);
CREATE TRIGGER region_deleted AFTER DELETE ON region BEGIN
    UPDATE _device_ SET region_id = NULL WHERE region_id = OLD.region_id;
END;

CREATE TABLE network (
    network_id INTEGER PRIMARY KEY,
    network_name TEXT NOT NULL COLLATE RTRIM,
    nominal_voltage INTEGER NOT NULL,
    operating_voltage REAL,
    nominal_frequency INTEGER NOT NULL,
    grounding_mode INTEGER NOT NULL
);

CREATE TABLE substation (
    substation_id INTEGER PRIMARY KEY,
    substation_name TEXT NOT NULL COLLATE RTRIM,
    latitude TEXT NOT NULL,
    longitude TEXT NOT NULL,
    text_id INTEGER
);
CREATE TRIGGER substation_deleted AFTER DELETE ON substation BEGIN
    UPDATE _device_ SET substation_id = NULL WHERE substation_id = OLD.substation_id;
    UPDATE analog_channel SET substation_id = NULL WHERE substation_id = OLD.substation_id;
END;

CREATE TABLE substation_element (
    element_id INTEGER PRIMARY KEY,
    element_name TEXT NOT NULL COLLATE RTRIM,
    element_type INTEGER NOT NULL,
    substation_id INTEGER NOT NULL,
    network_id INTEGER NOT NULL,
    busbar_id INTEGER,
    tefl_device_id INTEGER NOT NULL,
    feeder_type INTEGER NOT NULL,
    nominal_current REAL,
    maximum_current REAL,
    ct_starpoint INTEGER NOT NULL,
    auto_reclosing INTEGER NOT NULL
);
CREATE TRIGGER substation_element_deleted AFTER DELETE ON substation_element BEGIN
    UPDATE _device_ SET element_id = NULL WHERE element_id = OLD.element_id;
    UPDATE analog_channel SET element_id = NULL WHERE element_id = OLD.element_id;
END;

CREATE TABLE line (
    line_id INTEGER PRIMARY KEY,
    line_name TEXT NOT NULL COLLATE RTRIM,
    network_id INTEGER,
    line_length REAL,
    left_feeder_id INTEGER,
    right_feeder_id INTEGER
);

CREATE TABLE section (
    line_id INTEGER NOT NULL,
    ordinal INTEGER NOT NULL,
    section_name TEXT NOT NULL COLLATE RTRIM,
    section_type INTEGER NOT NULL,
    modal_transformation INTEGER NOT NULL,
    length REAL,
    r0 REAL,
    r1 REAL,
    r2 REAL,
    l0 REAL,
    l1 REAL,
    l2 REAL,
    g0 REAL,
    g1 REAL,
    g2 REAL,
    c0 REAL,
    c1 REAL,
    c2 REAL,
    input_mode INTEGER NOT NULL,
    PRIMARY KEY (line_id, ordinal)
);

-- ---- Devices --------------------------------------------------------------------------------------------------------

CREATE TABLE _device_ (
    device_id INTEGER PRIMARY KEY,
    device_name TEXT NOT NULL COLLATE RTRIM,
    device_type INTEGER NOT NULL,
    label TEXT NOT NULL,
    manufacturer TEXT NOT NULL,
    fw_version INTEGER NOT NULL,
    device_address INTEGER NOT NULL,
    region_id INTEGER,
    gateway_id INTEGER,
    device_id_gateway INTEGER NOT NULL,
    substation_id INTEGER,
    element_id INTEGER,
    connection_id INTEGER,
    transmission_mode INTEGER NOT NULL,
    password TEXT NOT NULL,
    timeout_std INTEGER NOT NULL,
    timeout_long INTEGER NOT NULL,
    nominal_frequency INTEGER NOT NULL,
    nominal_voltage INTEGER NOT NULL,
    request_mode INTEGER NOT NULL,
    request_step INTEGER NOT NULL,
    automatic_mode INTEGER NOT NULL,
    automatic_mode2 INTEGER NOT NULL,
    recs_per_cycle INTEGER NOT NULL,
    time_rec_dir TEXT NOT NULL,
    diag_mode INTEGER NOT NULL,
    diag_interval INTEGER NOT NULL,
    diag_starttime TEXT NOT NULL,
    diag_lastfaulttime TEXT NOT NULL,
    export_scanfreq REAL,
    message_list_id INTEGER,
    log_list_id INTEGER
);
-- The recordings of a device outlive it.
CREATE TRIGGER device_deleted AFTER DELETE ON _device_ BEGIN
    DELETE FROM gateway WHERE device_id = OLD.device_id;
    DELETE FROM quality_recorder WHERE device_id = OLD.device_id;
    DELETE FROM brandolix WHERE device_id = OLD.device_id;
    DELETE FROM protection_device WHERE device_id = OLD.device_id;
    DELETE FROM balance_unit_component WHERE device_id = OLD.device_id;
    DELETE FROM _group_ WHERE device_id = OLD.device_id;
    DELETE FROM group_trigger_matrix WHERE device_id = OLD.device_id;
    DELETE FROM dau WHERE device_id = OLD.device_id;
    DELETE FROM analog_channel WHERE device_id = OLD.device_id;
    DELETE FROM analog_selector WHERE device_id = OLD.device_id;
    DELETE FROM binary_channel WHERE device_id = OLD.device_id;
    DELETE FROM binary_selector WHERE device_id = OLD.device_id;
    DELETE FROM start_selector WHERE device_id = OLD.device_id;
    DELETE FROM device_privilege WHERE device_id = OLD.device_id;
    DELETE FROM device_output WHERE device_id = OLD.device_id;
    UPDATE _device_ SET gateway_id = NULL WHERE gateway_id = OLD.device_id;
END;

CREATE TABLE gateway (
    device_id INTEGER PRIMARY KEY,
    gateway_type INTEGER NOT NULL,
    control_type TEXT NOT NULL
);

CREATE TABLE quality_recorder (
    device_id INTEGER PRIMARY KEY,
    recorder_type INTEGER NOT NULL,
    mv_start_time INTEGER NOT NULL,
    mv_len INTEGER NOT NULL,
    mv_writer INTEGER NOT NULL,
    er_end_time INTEGER NOT NULL,
    er_last_status_valid INTEGER NOT NULL,
    er_last_status1 INTEGER NOT NULL,
    er_last_status2 INTEGER NOT NULL,
    er_last_status3 INTEGER NOT NULL,
    er_last_status4 INTEGER NOT NULL,
    specific_device BLOB
);

CREATE TABLE brandolix (
    device_id INTEGER PRIMARY KEY,
    brandolix_type INTEGER NOT NULL,
    device_par_id TEXT NOT NULL,
    blocksize INTEGER NOT NULL,
    ze_dau_anz INTEGER NOT NULL,
    printer INTEGER NOT NULL,
    summertime TEXT NOT NULL,
    wintertime TEXT NOT NULL,
    mode_op INTEGER NOT NULL,
    synchron INTEGER NOT NULL,
    prn_comp INTEGER NOT NULL,
    prn_lines INTEGER NOT NULL,
    language TEXT NOT NULL,
    phone_no TEXT NOT NULL
);

CREATE TABLE protection_device (
    device_id INTEGER PRIMARY KEY,
    function_type INTEGER NOT NULL,
    protection_type TEXT NOT NULL,
    protection_level INTEGER NOT NULL,
    scaling_mode INTEGER NOT NULL
);

CREATE TABLE balance_unit_component (
    device_id INTEGER NOT NULL,
    element_id INTEGER NOT NULL,
    addition_factor INTEGER NOT NULL,
    include_voltage INTEGER NOT NULL,
    include_frequency INTEGER NOT NULL,
    include_power_factor INTEGER NOT NULL,
    PRIMARY KEY (device_id, element_id)
);

CREATE TABLE _group_ (
    device_id INTEGER NOT NULL,
    group_id INTEGER NOT NULL,
    group_name TEXT NOT NULL COLLATE RTRIM,
    nominal_voltage INTEGER NOT NULL,
    sfreq_par INTEGER NOT NULL,
    lmax INTEGER NOT NULL,
    lmin INTEGER NOT NULL,
    lflanke INTEGER NOT NULL,
    hist_par INTEGER NOT NULL,
    PRIMARY KEY (device_id, group_id)
);

-- row_value holds one byte for each of the 15 cells: its value + 1.
CREATE TABLE group_trigger_matrix (
    device_id INTEGER NOT NULL,
    row_id INTEGER NOT NULL,
    row_value BLOB NOT NULL,
    PRIMARY KEY (device_id, row_id)
);

CREATE TABLE dau (
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    group_id INTEGER NOT NULL,
    dau_name TEXT NOT NULL COLLATE RTRIM,
    type_nr INTEGER NOT NULL,
    fw_version INTEGER NOT NULL,
    mode_op INTEGER NOT NULL,
    p_sperr INTEGER NOT NULL,
    scanfreq INTEGER NOT NULL,
    wiring_type1 INTEGER NOT NULL,
    wiring_type2 INTEGER NOT NULL,
    voltage_dau_ref INTEGER NOT NULL,
    specific_dau BLOB,
    PRIMARY KEY (device_id, dau_id)
);
CREATE TRIGGER dau_deleted AFTER DELETE ON dau BEGIN
    DELETE FROM analog_channel WHERE device_id = OLD.device_id AND dau_id = OLD.dau_id;
    DELETE FROM analog_selector WHERE device_id = OLD.device_id AND dau_id = OLD.dau_id;
    DELETE FROM binary_channel WHERE device_id = OLD.device_id AND dau_id = OLD.dau_id;
    DELETE FROM binary_selector WHERE device_id = OLD.device_id AND dau_id = OLD.dau_id;
END;

CREATE TABLE analog_channel (
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    chn_leg TEXT NOT NULL COLLATE RTRIM,
    chn_short TEXT NOT NULL COLLATE RTRIM,
    skew REAL,
    unit TEXT NOT NULL,
    max_value REAL,
    min_value REAL,
    scale_factor REAL,
    physical_chn_nr INTEGER NOT NULL,
    channel_group_nr INTEGER NOT NULL,
    is_source_channel INTEGER NOT NULL,
    unit_input TEXT NOT NULL,
    max_value_input REAL,
    min_value_input REAL,
    max_value_transformer REAL,
    min_value_transformer REAL,
    position_time_axis REAL,
    amplification REAL,
    color_nr INTEGER NOT NULL,
    auto_prn INTEGER NOT NULL,
    substation_id INTEGER,
    element_id INTEGER,
    phase INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    sigfreq INTEGER NOT NULL,
    PRIMARY KEY (device_id, dau_id, chn_id)
);

-- legend_chn and text_chn hold eight blank-padded slices of 16 and of 8 characters. A colour is one digit.
CREATE TABLE binary_channel (
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    legend_grp TEXT NOT NULL COLLATE RTRIM,
    text_grp TEXT NOT NULL,
    legend_chn TEXT NOT NULL,
    text_chn TEXT NOT NULL,
    color_grp TEXT NOT NULL,
    color_chn TEXT NOT NULL,
    auto_prn INTEGER NOT NULL,
    vdew_ftype TEXT NOT NULL,
    vdew_infnr TEXT NOT NULL,
    PRIMARY KEY (device_id, dau_id, chn_id)
);

CREATE TABLE analog_selector (
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    smax INTEGER NOT NULL,
    smin INTEGER NOT NULL,
    p_sperr INTEGER NOT NULL,
    steigpos INTEGER NOT NULL,
    steigneg INTEGER NOT NULL,
    filtertime INTEGER NOT NULL,
    PRIMARY KEY (device_id, dau_id, chn_id)
);

-- Each BLOB holds one byte for each of the eight signals: its value + 1.
CREATE TABLE binary_selector (
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    regist BLOB NOT NULL,
    contact BLOB NOT NULL,
    osc_trig BLOB NOT NULL,
    p_sperr BLOB NOT NULL,
    _function_ BLOB NOT NULL,
    PRIMARY KEY (device_id, dau_id, chn_id)
);

CREATE TABLE start_selector (
    device_id INTEGER NOT NULL,
    sel_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    type_nr INTEGER NOT NULL,
    smax INTEGER NOT NULL,
    smin INTEGER NOT NULL,
    osc_trig INTEGER NOT NULL,
    steigpos INTEGER NOT NULL,
    steigneg INTEGER NOT NULL,
    freq_mr_nr INTEGER NOT NULL,
    PRIMARY KEY (device_id, sel_id, chn_id)
);

-- ---- Outputs --------------------------------------------------------------------------------------------------------

CREATE TABLE output_device (
    output_device_id INTEGER PRIMARY KEY,
    output_device_name TEXT NOT NULL COLLATE RTRIM,
    output_device_type INTEGER NOT NULL,
    windows_name TEXT NOT NULL,
    connection_id INTEGER
);

CREATE TABLE statistic_pattern (
    pattern_id INTEGER PRIMARY KEY,
    pattern_name TEXT NOT NULL COLLATE RTRIM,
    ref_norm TEXT NOT NULL,
    q_profile TEXT NOT NULL,
    report_template TEXT NOT NULL,
    start_time INTEGER NOT NULL,
    time_int INTEGER NOT NULL
);

-- The three assignment tables are always replaced as a whole, so they have no key.
CREATE TABLE device_output (
    output_id INTEGER NOT NULL,
    output_device_id INTEGER,
    device_id INTEGER,
    group_id INTEGER NOT NULL,
    global_output INTEGER NOT NULL,
    contents INTEGER NOT NULL,
    format INTEGER NOT NULL,
    extentX INTEGER NOT NULL,
    extentY INTEGER NOT NULL,
    representation INTEGER NOT NULL
);

CREATE TABLE feeder_pattern (
    pattern_id INTEGER NOT NULL,
    feeder_id INTEGER NOT NULL,
    time_statistic TEXT NOT NULL
);

CREATE TABLE pattern_output (
    pattern_id INTEGER NOT NULL,
    output_device_id INTEGER NOT NULL
);

-- ---- Events and recordings ------------------------------------------------------------------------------------------

CREATE TABLE text (
    text_id INTEGER PRIMARY KEY,
    text_len INTEGER NOT NULL,
    text BLOB
);

CREATE TABLE message_list (
    message_list_id INTEGER NOT NULL,
    part_id INTEGER NOT NULL,
    part_len INTEGER NOT NULL,
    part BLOB,
    PRIMARY KEY (message_list_id, part_id)
);

CREATE TABLE event (
    event_id INTEGER PRIMARY KEY,
    time_sec INTEGER NOT NULL,
    time_microsec REAL,
    initiating_time REAL,
    final_time REAL,
    duration REAL,
    tefl_type_short TEXT NOT NULL,
    tefl_type_translated TEXT NOT NULL,
    fault_distance REAL,
    fault_distance_percent REAL,
    fault_resistance REAL,
    fault_reactance REAL,
    fault_current REAL,
    fault_loc_quality REAL,
    line_length REAL,
    residual_cost_db REAL,
    line_name TEXT NOT NULL COLLATE RTRIM,
    from_station_name TEXT NOT NULL COLLATE RTRIM,
    faulted_element_name TEXT NOT NULL COLLATE RTRIM,
    fault_loc_algorithm TEXT NOT NULL,
    conclusion TEXT NOT NULL,
    full_text_id INTEGER,
    xml_text_id INTEGER,
    xml_ref_text_id INTEGER,
    message_text_id INTEGER
);
CREATE INDEX event_by_time ON event (time_sec);
CREATE TRIGGER event_deleted AFTER DELETE ON event BEGIN
    UPDATE recording SET event_id = NULL WHERE event_id = OLD.event_id;
END;

CREATE TABLE recording (
    record_id INTEGER PRIMARY KEY,
    time_sec INTEGER NOT NULL,
    time_msec INTEGER NOT NULL,
    end_time_sec INTEGER NOT NULL,
    end_time_msec INTEGER NOT NULL,
    start_time_sec INTEGER NOT NULL,
    start_time_msec INTEGER NOT NULL,
    device_id INTEGER NOT NULL,
    mv_writer INTEGER NOT NULL,
    reason INTEGER NOT NULL,
    info_level INTEGER NOT NULL,
    text_id INTEGER,
    remark TEXT NOT NULL,
    nominal_voltage INTEGER NOT NULL,
    substation_name TEXT NOT NULL COLLATE RTRIM,
    element_name TEXT NOT NULL COLLATE RTRIM,
    event_id INTEGER,
    synchronized INTEGER NOT NULL,
    storage_time_sec INTEGER NOT NULL,
    group_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    binary_index INTEGER NOT NULL,
    group_name TEXT NOT NULL COLLATE RTRIM,
    hist_par INTEGER NOT NULL,
    dau_name TEXT NOT NULL COLLATE RTRIM,
    chn_leg TEXT NOT NULL COLLATE RTRIM,
    chn_short TEXT NOT NULL COLLATE RTRIM,
    record_no INTEGER NOT NULL,
    message_list_id INTEGER,
    recording_type INTEGER NOT NULL
);
CREATE INDEX recording_by_identity ON recording (time_sec, time_msec, device_id, mv_writer, reason, group_id);
CREATE INDEX recording_by_event ON recording (event_id) WHERE event_id IS NOT NULL;
CREATE TRIGGER recording_deleted AFTER DELETE ON recording BEGIN
    DELETE FROM measured_values WHERE record_id = OLD.record_id;
    DELETE FROM channel_recording WHERE record_id = OLD.record_id;
    DELETE FROM recording_history WHERE record_id = OLD.record_id;
    DELETE FROM balance_component WHERE record_id = OLD.record_id;
END;

-- Binary rows have a negative quantity and value_type 1.
CREATE TABLE channel_recording (
    record_id INTEGER NOT NULL,
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    start_time REAL NOT NULL,
    value_type INTEGER NOT NULL,
    source_chn_id INTEGER NOT NULL,
    end_time REAL,
    value_structure INTEGER NOT NULL,
    channel_name TEXT NOT NULL COLLATE RTRIM,
    channel_label TEXT NOT NULL,
    vdew_ftype TEXT NOT NULL DEFAULT '',
    vdew_infnr TEXT NOT NULL DEFAULT '',
    binary_names TEXT NOT NULL DEFAULT '',
    history INTEGER NOT NULL,
    scanning_frequency REAL,
    skew REAL,
    unit TEXT NOT NULL,
    resolution INTEGER NOT NULL,
    transformation_ratio REAL,
    max_value REAL,
    min_value REAL,
    scale_factor REAL,
    max_value_transformer REAL,
    min_value_transformer REAL,
    position_time_axis REAL,
    amplification REAL,
    color INTEGER NOT NULL,
    binary_colors TEXT NOT NULL DEFAULT '',
    display INTEGER NOT NULL,
    phase INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    signal_frequency REAL,
    values_len INTEGER NOT NULL,
    physical_chn_nr INTEGER NOT NULL,
    channel_group_nr INTEGER NOT NULL,
    voltage_dau_ref INTEGER NOT NULL,
    wiring_type INTEGER NOT NULL,
    dau_type INTEGER NOT NULL,
    mv_writer INTEGER NOT NULL,
    PRIMARY KEY (record_id, device_id, dau_id, chn_id, start_time, value_type)
);
CREATE INDEX channel_recording_by_start ON channel_recording (start_time, end_time);
-- The longest duration bounds how far before a time window an overlapping row can start.
CREATE INDEX channel_recording_by_duration ON channel_recording (end_time - start_time);
CREATE TRIGGER channel_recording_deleted AFTER DELETE ON channel_recording BEGIN
    DELETE FROM measured_values
    WHERE record_id = OLD.record_id AND device_id = OLD.device_id AND dau_id = OLD.dau_id AND chn_id = OLD.chn_id
        AND value_type = OLD.value_type AND start_time = OLD.start_time;
END;

-- A plain part is two zero bytes and at most 32768 bytes of values; comp_mode 1 is the same, compressed.
-- The key has part_id before start_time, so that a load gets its parts in order without sorting them.
CREATE TABLE measured_values (
    record_id INTEGER NOT NULL,
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    start_time REAL NOT NULL,
    value_type INTEGER NOT NULL,
    part_id INTEGER NOT NULL,
    comp_mode INTEGER NOT NULL,
    part_len INTEGER NOT NULL,
    part BLOB,
    PRIMARY KEY (record_id, device_id, dau_id, chn_id, value_type, part_id, start_time)
);

CREATE TABLE recording_history (
    record_id INTEGER NOT NULL,
    mom_trans INTEGER NOT NULL,
    pc_name TEXT NOT NULL COLLATE RTRIM,
    user_name TEXT NOT NULL COLLATE RTRIM,
    PRIMARY KEY (record_id, mom_trans)
);

CREATE TABLE balance_component (
    record_id INTEGER NOT NULL,
    device_id INTEGER NOT NULL,
    dau_id INTEGER NOT NULL,
    chn_id INTEGER NOT NULL,
    time_sec INTEGER NOT NULL,
    time_msec INTEGER NOT NULL,
    PRIMARY KEY (record_id, device_id, dau_id, chn_id, time_sec, time_msec)
);

-- ---- Reserved: packed with the others, but neither read nor written by the module -----------------------------------

CREATE TABLE feeder (element_id INTEGER NOT NULL);
CREATE TABLE section_order (line_id INTEGER NOT NULL);
CREATE TABLE section_coupling (line_id INTEGER NOT NULL);
CREATE TABLE binary_quantity (quantity INTEGER NOT NULL);
CREATE TABLE brandolix_recording (record_id INTEGER NOT NULL);
CREATE TABLE protection_recording (record_id INTEGER NOT NULL);

COMMIT;
