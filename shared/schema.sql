-- The four tables of cronsage.mdb. The build tool runs this file once on a new,
-- empty database. The run history (RunHistory, shared/modRunHistory.cpp) and
-- the later columns of Operations (shared/modOperationRow.cpp) are added
-- by the first program that opens the database, so older databases gain
-- them too; the programs change nothing else of these tables.
--
-- Conventions: counters are INTEGER PRIMARY KEY AUTOINCREMENT (an ID is never
-- reused), text compares without regard to case (COLLATE NOCASE), and a column
-- declared BOOLEAN holds 1 or 0 and is read back as a Boolean.
-- Window measures are in twips (15 twips per pixel at 96 DPI).

-- One row per scheduled operation.
-- ScheduleType: 0 manual, 1 increment, 2 set, 3 calendar. IncrementType: 0 minutes, 1 hours,
-- 2 days. Calendar: the calendar expression of a calendar schedule, else Null.
-- MissedRuns: 0 a moment missed while the service was not running (or its timer
-- fired late) is only recorded, 1 it is also run once as soon as possible.
-- RetryCount, RetryDelayMinutes: a failed run is tried again up to RetryCount
-- times, RetryDelayMinutes apart (0: no retries).
CREATE TABLE Operations (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name              TEXT COLLATE NOCASE,
    ProcName          TEXT COLLATE NOCASE,
    ScheduleType      INTEGER DEFAULT 0,
    IncrementType     INTEGER DEFAULT 0,
    IncrementInterval INTEGER DEFAULT 0,
    ExecuteDate       TEXT COLLATE NOCASE,
    ExecuteTime       TEXT COLLATE NOCASE,
    Enabled           BOOLEAN NOT NULL DEFAULT 0 CHECK (Enabled IN (0, 1)),
    Calendar          TEXT,
    MissedRuns        INTEGER NOT NULL DEFAULT 0,
    RetryCount        INTEGER NOT NULL DEFAULT 0,
    RetryDelayMinutes INTEGER NOT NULL DEFAULT 0
);

-- The stored argument values of the operations, ParamNum 1..n per ParentID.
-- ParamType: 1 Boolean, 2 number, 3 text, 4 enumeration member.
-- The programs keep the link to Operations themselves; it is not enforced here.
CREATE TABLE OperationParams (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    ParentID   INTEGER,
    ParamNum   INTEGER,
    ParamType  INTEGER,
    ParamValue TEXT COLLATE NOCASE
);
CREATE INDEX OperationParamsByParent ON OperationParams (ParentID, ParamNum);

-- Exactly one row, ID 1: both scripts, the active language and the manager's layout.
-- A reset inserts only ID and the two scripts; every other column takes its default.
CREATE TABLE Settings (
    ID           INTEGER PRIMARY KEY,
    VBScriptText TEXT COLLATE NOCASE,
    JScriptText  TEXT COLLATE NOCASE,
    Language     TEXT COLLATE NOCASE DEFAULT 'VBScript',
    ShowScript   BOOLEAN DEFAULT 1 CHECK (ShowScript IN (0, 1)),
    wTop         INTEGER DEFAULT 1500,  -- 100 px
    wLeft        INTEGER DEFAULT 1500,  -- 100 px
    wHeight      INTEGER DEFAULT 12000, -- 800 px
    wWidth       INTEGER DEFAULT 18000, -- 1200 px
    wState       INTEGER DEFAULT 0,     -- 0 normal, 2 maximised
    hSizer       INTEGER DEFAULT 4500,  -- 300 px from the top
    wColumn1     INTEGER DEFAULT 3600,  -- 240 px
    wColumn2     INTEGER DEFAULT 3000,  -- 200 px
    wColumn3     INTEGER DEFAULT 3600,  -- 240 px
    wColumn4     INTEGER DEFAULT 3000,  -- 200 px
    wColumn5     INTEGER DEFAULT 1500   -- 100 px
);

-- Messages between the programs, addressed by the receiver's executable name
-- and taken oldest first (ID order).
CREATE TABLE MessageQueue (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    MessageTo   TEXT COLLATE NOCASE,
    MessageText TEXT COLLATE NOCASE
);
CREATE INDEX MessageQueueByReceiver ON MessageQueue (MessageTo, ID);
